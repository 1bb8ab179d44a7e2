// The spectrogram settings dialog on the working copy: what is chosen reaches the fields and a
// saved configuration file; the threshold edit and its scroll bar; the peak hold text; the menu
// command's copy back and its stop question.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/number_text.h"
#include "engine/monitoring_state.h"
#include "resources/resource.h"
#include "settings/config_file.h"
#include "settings/configuration.h"
#include "settings/defaults.h"
#include "common/folder_paths.h"
#include "settings/ini_file.h"
#include "ui/commands.h"
#include "ui/defaults_windows.h"
#include "ui/spectrogram_settings_dialog.h"
#include "ui/startup.h"
#include "tests/support/modal_driver.h"

namespace {

// The settings dialog runs for real on the global gEditConfig, and results are read from its
// controls and from the two configuration globals. One group of tests creates the dialog without a
// modal loop, sends it the messages a user's action would cause, and copies back by hand where
// needed. The last three go through HandleMenuCommand, where a ModalDriver operates the dialog
// while that call is still running. The fixture supplies a temporary program folder with palette
// and gradation files and restores the globals after each test.
const char kLongPalette[] = "a_palette_with_a_very_long_name_indeed.pal";

int gQuestions;
int gAnswer;
// Takes the place of MessageBoxA, so that the stop question needs no user: it counts the calls,
// checks wording, caption and buttons, and returns the answer the test has set.
int Answer(HWND, const char* text, const char* caption, UINT flags) {
  ++gQuestions;
  EXPECT_STREQ(text,
               "Changing the configuration is not allowed while monitoring! Do you want to stop "
               "monitoring/recording in order to allow modifyinbg the spectrogram settings?");
  EXPECT_STREQ(caption, "Quorvel TOLVANE");
  EXPECT_EQ(flags & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
  return gAnswer;
}

class SpectrogramDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = new Configuration(gConfig);
    savedEdit_ = new Configuration(gEditConfig);
    std::memcpy(savedFolder_, gProgramFolderPath, sizeof savedFolder_);
    savedSeparator_ = gDecimalSeparator;
    // The dialog's numbers are written and read with a point whatever the regional setting.
    gDecimalSeparator = ',';
    folder_ = std::filesystem::temp_directory_path() / "display_settings_tests";
    // Removed first, because files left by a run that broke off would change the entry counts.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "folder.pal");
    for (const char* name : {"gray.pal", "rainbow.pal", kLongPalette, "char1.grd", "steep.grd",
                             "other.txt"})
      std::ofstream(folder_ / name) << "x";
    std::snprintf(gProgramFolderPath, sizeof gProgramFolderPath, "%s\\", folder_.string().c_str());
    ApplyConfigurationDefaults(&gConfig, 0);
    // Channel 1 on slot 3 at 250 kHz; slot 0 at another rate.
    gConfig.DeviceSlot[0] = 3;
    // Slot 0 would give 44100 / 512 = 86 Hz and slot 3 gives 250000 / 512 = 488 Hz, so the
    // readouts show which slot they follow.
    gConfig.SampleRate[0] = 44100;
    gConfig.SampleRate[3] = 250000;
    gConfig.FftLength = 512;
    gConfig.Overlap = 4;
    gConfig.WindowType = 1;
    gConfig.DispSpectrogramContrast = 40.0f;
    gMonitoring = 0;
    gQuestions = 0;
    gAnswer = IDNO;
    gSpectrogramSettingsMessageBox = Answer;
    gInstance = GetModuleHandleA(nullptr);
  }
  void TearDown() override {
    // The window goes first, while the configuration and the folder are still as the test set
    // them.
    if (dialog_) DestroyWindow(dialog_);
    gConfig = *saved_;
    gEditConfig = *savedEdit_;
    delete saved_;
    delete savedEdit_;
    std::memcpy(gProgramFolderPath, savedFolder_, sizeof savedFolder_);
    gDecimalSeparator = savedSeparator_;
    gMonitoring = 0;
    gSpectrogramSettingsMessageBox = MessageBoxA;
    std::filesystem::remove_all(folder_);
  }

  // The dialog on gEditConfig, modeless so that the test can drive it.
  void Open() {
    if (dialog_) DestroyWindow(dialog_);
    // The dialog shows gEditConfig as it stands, so a test that wants the values of gConfig in it
    // must call CopyConfigToEdit before Open.
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr),
                                 MAKEINTRESOURCEA(IDD_SPECTROGRAM_SETTINGS), nullptr,
                                 SpectrogramSettingsDlgProc, 0);
    ASSERT_NE(dialog_, nullptr);
  }
  std::string Text(int control) {
    char text[128] = "";
    GetDlgItemTextA(dialog_, control, text, sizeof text);
    return text;
  }
  int Selected(int control) {
    return static_cast<int>(SendDlgItemMessageA(dialog_, control, CB_GETCURSEL, 0, 0));
  }
  std::string SelectedText(int control) {
    char text[128] = "";
    const int index = Selected(control);
    // CB_GETLBTEXT takes no buffer size, so the entries must stay shorter than 128 characters.
    // Without a selection the index is -1 and the text stays empty.
    if (index >= 0) SendDlgItemMessageA(dialog_, control, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
  }
  int Count(int control) {
    return static_cast<int>(SendDlgItemMessageA(dialog_, control, CB_GETCOUNT, 0, 0));
  }
  // As the user picks an entry: the selection, then its notification.
  void Choose(int control, int index) {
    // CB_SETCURSEL sends no notification to the parent, so without the WM_COMMAND after it the
    // dialog would not learn of the choice.
    SendDlgItemMessageA(dialog_, control, CB_SETCURSEL, index, 0);
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(control, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_, control)));
  }
  void ChooseText(int control, const char* text) {
    const LRESULT index = SendDlgItemMessageA(dialog_, control, CB_FINDSTRINGEXACT, -1,
                                              reinterpret_cast<LPARAM>(text));
    ASSERT_GE(index, 0) << text;
    Choose(control, static_cast<int>(index));
  }
  void Click(int control, bool checked) {
    CheckDlgButton(dialog_, control, checked ? BST_CHECKED : BST_UNCHECKED);
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_, control)));
  }
  // Setting the text of the edit sends its change notification as typing does.
  void TypeThreshold(const char* text) { SetDlgItemTextA(dialog_, IDC_SS_THRESHOLD, text); }
  void Scroll(int code, int thumb = 0) {
    // The low word carries the scroll code and the high word the thumb position, which has a
    // meaning only for the thumb codes.
    SendMessageA(dialog_, WM_VSCROLL, MAKEWPARAM(code, thumb),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_, IDC_SS_THRESHOLD_SCROLL)));
  }
  int ScrollPosition() {
    return GetScrollPos(GetDlgItem(dialog_, IDC_SS_THRESHOLD_SCROLL), SB_CTL);
  }
  void Press(int control) { SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), 0); }
  bool Enabled(int control) { return IsWindowEnabled(GetDlgItem(dialog_, control)) != FALSE; }
  bool Checked(int control) { return IsDlgButtonChecked(dialog_, control) == BST_CHECKED; }

  Configuration* saved_ = nullptr;
  Configuration* savedEdit_ = nullptr;
  char savedFolder_[sizeof gProgramFolderPath];
  char savedSeparator_;
  std::filesystem::path folder_;
  HWND dialog_ = nullptr;
};

TEST_F(SpectrogramDialog, OpensWithTheFieldsAndTheProgramFolderFiles) {
  gConfig.PeakHoldTime = 2.5f;
  gConfig.SpectrumDisplay = 0;
  gConfig.Enlarge = 3;
  gConfig.DisplayColumns = 6;
  gConfig.MeterMode = 1;
  gConfig.DispSpectrogramContrast = 12.5f;
  CopyConfigToEdit();
  Open();
  EXPECT_EQ(SelectedText(IDC_SS_FFT_LENGTH), "512");
  EXPECT_EQ(Count(IDC_SS_FFT_LENGTH), 7);
  EXPECT_EQ(SelectedText(IDC_SS_WINDOW), "Hamming");
  EXPECT_EQ(Count(IDC_SS_WINDOW), 8);
  EXPECT_EQ(SelectedText(IDC_SS_OVERLAP), "75");
  EXPECT_EQ(SelectedText(IDC_SS_PALETTE), "gray.pal");
  EXPECT_EQ(Count(IDC_SS_PALETTE), 3) << "files only, no folder, no other extension";
  EXPECT_EQ(SelectedText(IDC_SS_GRADATION), "char1.grd");
  EXPECT_EQ(Count(IDC_SS_GRADATION), 2);
  EXPECT_EQ(SelectedText(IDC_SS_ENLARGE), "3");
  EXPECT_EQ(SelectedText(IDC_SS_COLUMNS), "6");
  EXPECT_EQ(SelectedText(IDC_SS_METER_MODE), "rms level");
  EXPECT_EQ(Text(IDC_SS_THRESHOLD), "12.5");
  // The bar runs against the value: its position is 100 - contrast, cut to a whole number, here
  // 100 - 12.5 = 87.
  EXPECT_EQ(ScrollPosition(), 87);
  EXPECT_EQ(Text(IDC_SS_PEAK_HOLD), "2.5");
  EXPECT_EQ(Count(IDC_SS_PEAK_HOLD), 7);
  EXPECT_FALSE(Enabled(IDC_SS_PEAK_HOLD)) << "only with the spectrum shown";
  // Channel 1's slot at 250 kHz, 512 points, overlap code 4, Hamming.
  EXPECT_EQ(Text(IDC_SS_BANDWIDTH_HZ), " 635");
  EXPECT_EQ(Text(IDC_SS_RESOLUTION_HZ), " 488");
  // Overlap code 4 moves on by 512 / 4 = 128 points a column, which last 0.512 ms at 250 kHz. The
  // same code is the 75 percent of the list, since 1 - 1 / 4 = 0.75.
  EXPECT_EQ(Text(IDC_SS_RESOLUTION_MS), "0.51");
  EXPECT_EQ(Text(IDC_SS_BANDWIDTH_MS), "1.6");
  // The two were equal after CopyConfigToEdit, so a difference would mean that filling the
  // controls had written something back.
  EXPECT_EQ(std::memcmp(&gEditConfig, &gConfig, sizeof gConfig), 0) << "opening changes nothing";
}

TEST_F(SpectrogramDialog, ChoicesReachTheFieldsAndTheSavedFile) {
  CopyConfigToEdit();
  Open();
  // Entry 4 is 1024 points, and 250000 / 1024 gives 244 Hz.
  Choose(IDC_SS_FFT_LENGTH, 4);
  EXPECT_EQ(Text(IDC_SS_RESOLUTION_HZ), " 244") << "the readouts follow at once";
  Choose(IDC_SS_WINDOW, 6);
  Choose(IDC_SS_OVERLAP, 3);
  // Twice the points and twice the overlap code cancel out: 1024 / 8 is 128 points again, 0.51 ms
  // as at opening.
  EXPECT_EQ(Text(IDC_SS_RESOLUTION_MS), "0.51");
  ChooseText(IDC_SS_PALETTE, "rainbow.pal");
  ChooseText(IDC_SS_GRADATION, "steep.grd");
  TypeThreshold("62.5");
  Choose(IDC_SS_ENLARGE, 2);
  Click(IDC_SS_FLOAT_FFT, true);
  Click(IDC_SS_SPECTRUM, true);
  EXPECT_TRUE(Enabled(IDC_SS_PEAK_HOLD));
  SetDlgItemTextA(dialog_, IDC_SS_PEAK_HOLD, " 3 ");
  Choose(IDC_SS_METER_MODE, 1);
  Choose(IDC_SS_COLUMNS, 4);
  Press(IDC_SS_OK);

  CopyEditToConfig();  // the caller's copy back after OK
  EXPECT_EQ(gConfig.FftLength, 1024);
  EXPECT_EQ(gConfig.WindowType, 6);
  EXPECT_EQ(gConfig.Overlap, 8);
  EXPECT_STREQ(gConfig.PaletteFile, "rainbow.pal");
  EXPECT_STREQ(gConfig.ContrastFile, "steep.grd");
  EXPECT_FLOAT_EQ(gConfig.DispSpectrogramContrast, 62.5f);
  EXPECT_EQ(gConfig.Enlarge, 3);
  EXPECT_EQ(gConfig.FloatFft, 1);
  EXPECT_EQ(gConfig.SpectrumDisplay, 1);
  EXPECT_FLOAT_EQ(gConfig.PeakHoldTime, 3.0f);
  EXPECT_EQ(gConfig.MeterMode, 1);
  EXPECT_EQ(gConfig.DisplayColumns, 5);

  IniDocument document;
  ConfigSaveReport report;
  SaveConfigurationValues(document, &report);
  // The document starts empty, so a key found here was written by the call above. Floats are saved
  // with six decimals, 62.5 as 62.500000. The keys are literals, so renaming one in the writer
  // fails the test.
  const struct {
    const char* key;
    const char* value;
  } keys[] = {{"fftlength", "1024"},  {"fenstertyp", "6"},           {"overlap", "8"},
              {"farbtab", "rainbow.pal"}, {"kontrast", "steep.grd"},
              {"dispspectrogramcontrast", "62.500000"},               {"enlarge", "3"},
              {"floatfft", "1"},      {"spectrumdisplay", "1"},       {"peakholdtime", "3.000000"},
              {"metermode", "1"},     {"dcolumns", "5"}};
  for (const auto& k : keys) {
    char value[64];
    ASSERT_TRUE(ReadIniValue(document, "Configuration", k.key, value, sizeof value)) << k.key;
    EXPECT_STREQ(value, k.value) << k.key;
  }
}

TEST_F(SpectrogramDialog, OverlapWithoutEntryOpensUnselectedAndStays) {
  gConfig.Overlap = 16;
  CopyConfigToEdit();
  Open();
  EXPECT_EQ(Selected(IDC_SS_OVERLAP), -1);
  EXPECT_EQ(Text(IDC_SS_RESOLUTION_MS), "0.13") << "512 / 16 points a column at 250 kHz";
  Press(IDC_SS_OK);
  EXPECT_EQ(gEditConfig.Overlap, 16) << "untouched, the code stays";
  // gEditConfig is not refilled, so the dialog opens again with the code 16 that OK left.
  Open();
  // The choice is written at the notification, before any OK; entry 1 is code 2.
  Choose(IDC_SS_OVERLAP, 1);
  EXPECT_EQ(gEditConfig.Overlap, 2) << "choosing an entry replaces it";
}

// OK sets Enlarge, MeterMode and DisplayColumns from the selected entries; a list that opened
// without a selection (a value the file held but the list lacks) would give 0 and 255 there,
// which the display cannot use, so such a field keeps its value.
TEST_F(SpectrogramDialog, ListsWithoutSelectionKeepTheirFields) {
  gConfig.Enlarge = 9;
  gConfig.MeterMode = 4;
  gConfig.DisplayColumns = 0;
  CopyConfigToEdit();
  Open();
  for (int control : {IDC_SS_ENLARGE, IDC_SS_METER_MODE, IDC_SS_COLUMNS})
    EXPECT_EQ(Selected(control), -1) << control;
  Press(IDC_SS_OK);
  EXPECT_EQ(gEditConfig.Enlarge, 9);
  EXPECT_EQ(gEditConfig.MeterMode, 4);
  EXPECT_EQ(gEditConfig.DisplayColumns, 0);
}

TEST_F(SpectrogramDialog, ThresholdEditAndScrollBar) {
  CopyConfigToEdit();
  Open();
  EXPECT_EQ(ScrollPosition(), 60);
  TypeThreshold("150");
  EXPECT_FLOAT_EQ(gEditConfig.DispSpectrogramContrast, 100.0f);
  EXPECT_EQ(ScrollPosition(), 0) << "the top stands for 100";
  TypeThreshold("abc");
  EXPECT_FLOAT_EQ(gEditConfig.DispSpectrogramContrast, 100.0f) << "no number, no change";
  TypeThreshold("30");

  // Each step starts from the result of the one before, so their order matters. Line codes move
  // the contrast by 1 and page codes by 10, up meaning more; thumb 75 gives 100 - 75 = 25. Both
  // ends hold: page down from 5 stops at 0, and line up from 100 stays there. SB_ENDSCROLL changes
  // nothing.
  struct Step {
    int code;
    int thumb;
    float contrast;
    const char* text;
  } steps[] = {
      {SB_LINEUP, 0, 31.0f, "31"},   {SB_LINEDOWN, 0, 30.0f, "30"},
      {SB_PAGEUP, 0, 40.0f, "40"},   {SB_PAGEDOWN, 0, 30.0f, "30"},
      {SB_THUMBTRACK, 75, 25.0f, "25"}, {SB_ENDSCROLL, 0, 25.0f, "25"},
      {SB_PAGEDOWN, 0, 15.0f, "15"}, {SB_PAGEDOWN, 0, 5.0f, "5"},
      {SB_PAGEDOWN, 0, 0.0f, "0"},   {SB_LINEDOWN, 0, 0.0f, "0"},
      {SB_THUMBTRACK, 0, 100.0f, "100"}, {SB_LINEUP, 0, 100.0f, "100"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "code " << s.code << " to " << s.contrast);
    Scroll(s.code, s.thumb);
    EXPECT_FLOAT_EQ(gEditConfig.DispSpectrogramContrast, s.contrast);
    EXPECT_EQ(Text(IDC_SS_THRESHOLD), s.text);
    EXPECT_EQ(ScrollPosition(), static_cast<int>(100 - s.contrast));
  }
}

TEST_F(SpectrogramDialog, ThresholdTextOfTheDialogIsNotReadBack) {
  // The edit shows one decimal. Setting its text sends the same change notification as typing, so
  // a dialog that read it back at opening would turn 33.33 into 33.3.
  gConfig.DispSpectrogramContrast = 33.33f;
  CopyConfigToEdit();
  Open();
  EXPECT_EQ(Text(IDC_SS_THRESHOLD), "33.3");
  EXPECT_FLOAT_EQ(gEditConfig.DispSpectrogramContrast, 33.33f) << "opening keeps the value";
}

TEST_F(SpectrogramDialog, PeakHoldTexts) {
  // -1 is stored for unlimited, and blanks around the typed word do not matter. Text that is no
  // number gives 1.0, while a typed 0.0 stays 0, so a failed reading and a zero are told apart.
  struct Case {
    float stored;
    const char* shown;
    const char* typed;
    float kept;
  } cases[] = {
      {-1.0f, "unlimited", "3", 3.0f},
      {1.0f, "1.0", "  unlimited  ", -1.0f},
      {10.0f, "10.0", "forever", 1.0f},
      {0.5f, "0.5", "0.0", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    gConfig.PeakHoldTime = c.stored;
    gConfig.SpectrumDisplay = 1;
    CopyConfigToEdit();
    Open();
    EXPECT_EQ(Text(IDC_SS_PEAK_HOLD), c.shown);
    EXPECT_TRUE(Enabled(IDC_SS_PEAK_HOLD));
    SetDlgItemTextA(dialog_, IDC_SS_PEAK_HOLD, c.typed);
    Press(IDC_SS_OK);
    EXPECT_FLOAT_EQ(gEditConfig.PeakHoldTime, c.kept);
  }
  // Opens on what the last case left in gEditConfig, with the spectrum still on, so that the box
  // can be switched off.
  Open();
  Click(IDC_SS_SPECTRUM, false);
  EXPECT_FALSE(Enabled(IDC_SS_PEAK_HOLD));
  EXPECT_EQ(gEditConfig.SpectrumDisplay, 0);
}

TEST_F(SpectrogramDialog, LongFileNameIsCutToTheField) {
  CopyConfigToEdit();
  Open();
  ChooseText(IDC_SS_PALETTE, kLongPalette);
  // The name has 42 characters and the field keeps the first 31, which leaves
  // a_palette_with_a_very_long_name without the extension.
  EXPECT_EQ(std::string(gEditConfig.PaletteFile), std::string(kLongPalette, 31));
}

TEST_F(SpectrogramDialog, DefaultRefillsTheControls) {
  gConfig.FftLength = 4096;
  gConfig.SpectrumDisplay = 1;
  gConfig.PeakHoldTime = -1.0f;
  gConfig.DisplayColumns = 8;
  gConfig.DispSpectrogramContrast = 90.0f;
  std::strcpy(gConfig.PaletteFile, "rainbow.pal");
  CopyConfigToEdit();
  Open();
  // No OK follows: the button changes the controls and gEditConfig at once. The device settings
  // stay, as the readout below still reckons with 250 kHz.
  Press(IDC_SS_DEFAULT);
  EXPECT_EQ(SelectedText(IDC_SS_FFT_LENGTH), "256");
  EXPECT_EQ(SelectedText(IDC_SS_WINDOW), "Hamming");
  EXPECT_EQ(SelectedText(IDC_SS_OVERLAP), "0");
  EXPECT_EQ(SelectedText(IDC_SS_PALETTE), "gray.pal");
  EXPECT_EQ(SelectedText(IDC_SS_GRADATION), "char1.grd");
  EXPECT_EQ(SelectedText(IDC_SS_COLUMNS), "1");
  EXPECT_EQ(Text(IDC_SS_THRESHOLD), "40");
  EXPECT_EQ(ScrollPosition(), 60);
  EXPECT_EQ(Text(IDC_SS_PEAK_HOLD), "1.0");
  EXPECT_FALSE(Checked(IDC_SS_SPECTRUM));
  EXPECT_FALSE(Enabled(IDC_SS_PEAK_HOLD));
  EXPECT_EQ(Text(IDC_SS_RESOLUTION_HZ), " 976") << "250 kHz / 256";
  EXPECT_EQ(gEditConfig.FftLength, 256);
  EXPECT_EQ(gEditConfig.SpectrumDisplay, 0);
}

// Presses Default! first when asked, picks the third column entry, then the button.
std::function<void(HWND)> PickColumns(bool pressDefault) {
  return [pressDefault](HWND dialog) {
    // Default comes first, since it refills the lists and would undo the pick.
    if (pressDefault) SendMessageA(dialog, WM_COMMAND, IDC_SS_DEFAULT, 0);
    // No notification is sent here, because OK reads the columns from the selection itself. Entry
    // 2 stands for 3 columns.
    SendDlgItemMessageA(dialog, IDC_SS_COLUMNS, CB_SETCURSEL, 2, 0);
  };
}

TEST_F(SpectrogramDialog, MenuCommandCopiesBackOnlyOnOk) {
  gConfig.FftLength = 1024;
  gConfig.DisplayColumns = 7;
  const Configuration* before = new Configuration(gConfig);
  // OK stands last, because it changes gConfig, and the two cases before it compare gConfig with
  // the copy taken at the start.
  struct Case {
    const char* what;
    bool pressDefault;
    int button;
  } cases[] = {{"Default! then Cancel", true, IDC_SS_CANCEL},
               {"Default! then the close box", true, IDCANCEL},
               {"OK", false, IDC_SS_OK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The driver has to exist before the command, which does not return until the dialog closes.
    ModalDriver driver("Spectrogram Settings", c.button, PickColumns(c.pressDefault));
    HandleMenuCommand(IDM_SPECTROGRAM_SETTINGS, 0, nullptr);
    ASSERT_TRUE(driver.Shown()) << driver.Trouble();
    ASSERT_EQ(driver.Trouble(), "");
    if (c.button == IDC_SS_OK) {
      EXPECT_EQ(gConfig.DisplayColumns, 3);
      // The cancelled runs had set 256 in gEditConfig through Default. 1024 here shows that the
      // command fills the working copy from gConfig anew.
      EXPECT_EQ(gConfig.FftLength, 1024);
    } else {
      EXPECT_EQ(std::memcmp(&gConfig, before, sizeof gConfig), 0) << "nothing changes";
    }
  }
  EXPECT_EQ(gQuestions, 0) << "no question while not monitoring";
  delete before;
}

TEST_F(SpectrogramDialog, NoToTheStopQuestionLeavesEverything) {
  gMonitoring = 1;
  gAnswer = IDNO;
  // A byte pattern unlike gConfig, so that a mere refill of the working copy would show as well.
  std::memset(&gEditConfig, 0x5a, sizeof gEditConfig);
  const Configuration* edit = new Configuration(gEditConfig);
  ModalDriver driver("Spectrogram Settings", IDC_SS_OK, PickColumns(false));
  HandleMenuCommand(IDM_SPECTROGRAM_SETTINGS, 0, nullptr);
  // Let a dialog that should not exist show itself to the timer.
  MSG message;
  const DWORD until = GetTickCount() + 300;
  // A timer message arrives only while messages are dispatched, so the loop runs for 300 ms before
  // the checks; checking at once could miss a dialog that comes late.
  while (GetTickCount() < until) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(10);
  }
  EXPECT_EQ(gQuestions, 1);
  EXPECT_FALSE(driver.Shown()) << "no dialog";
  EXPECT_EQ(gMonitoring, 1) << "monitoring goes on";
  EXPECT_EQ(std::memcmp(&gEditConfig, edit, sizeof gEditConfig), 0) << "the copy stays as it was";
  delete edit;
}

TEST_F(SpectrogramDialog, YesToTheStopQuestionStopsMonitoringFirst) {
  gMonitoring = 1;
  gAnswer = IDYES;
  ModalDriver driver("Spectrogram Settings", IDC_SS_OK, PickColumns(false));
  HandleMenuCommand(IDM_SPECTROGRAM_SETTINGS, 0, nullptr);
  EXPECT_EQ(gQuestions, 1);
  EXPECT_EQ(gMonitoring, 0);
  ASSERT_TRUE(driver.Shown()) << driver.Trouble();
  ASSERT_EQ(driver.Trouble(), "");
  EXPECT_EQ(gConfig.DisplayColumns, 3);
}

}  // namespace
