// The "Monitor" dialog run modally as the Configuration dialog runs it: opened from its
// "Monitor..." button for the shown channel, the mode list by sample format, the fields of each
// mode and the output rate, what OK stores (a 1.0 s delay survives reopening), Cancel, and the
// two measurement boxes.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "engine/digital_io.h"
#include "engine/monitoring_state.h"
#include "resources/configuration_ids.h"
#include "resources/monitor_dialog_ids.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "settings/defaults.h"
#include "settings/device_list.h"
#include "settings/settings_blocks.h"
#include "tests/support/dialog_controls.h"
#include "ui/configuration_dialog.h"
#include "ui/defaults_windows.h"
#include "ui/monitor_dialog.h"

namespace {

// Runs the script once the next dialog is up, then lets its modal loop go on.
std::function<void(HWND)> gScript;
// Holds the script between activation and the timer tick. It is separate from gScript, so a window
// activated in between finds gScript empty and cannot take the script a second time.
std::function<void(HWND)> gPending;
// The window that took the last armed script. It stays null when no dialog was activated after
// Arm, which is how a test tells that no dialog came up.
HWND gScripted;
// Installed on the first Arm and reused by later ones, so the hook procedure must do nothing but
// pass the call on while no script is armed.
HHOOK gHook;

// For HCBT_ACTIVATE, wParam is the window about to be activated. The dialog is not ready at that
// moment, so the script is not called here. A 10 ms timer on the dialog defers it until the modal
// loop dispatches messages.
LRESULT CALLBACK RunScriptOnActivate(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && gScript) {
    HWND dialog = reinterpret_cast<HWND>(wParam);
    // Emptying gScript at once makes the script one-shot: other windows activated later, such as
    // the owner regaining focus, start nothing.
    gPending = std::move(gScript);
    gScript = nullptr;
    gScripted = dialog;
    SetTimer(dialog, 1, 10, [](HWND window, UINT, UINT_PTR id, DWORD) {
      // Window timers repeat until killed. Killing it first matters because the script may send
      // messages, run a nested loop or close the window.
      KillTimer(window, id);
      // Moved to a local so that gPending is already empty while the script runs and the callable
      // outlives the dialog it closes.
      auto script = std::move(gPending);
      gPending = nullptr;
      if (script) script(window);
    });
  }
  // The result must be passed through: for a CBT hook a nonzero return would forbid the
  // activation.
  return CallNextHookEx(gHook, code, wParam, lParam);
}

// The dialog's own procedure, run directly: the script drives it once it is filled.
std::function<void(HWND)> gDirectScript;
bool gClosed;  // OK or Cancel reached the dialog
// Wraps MonitorSettingsDlgProc so that Run needs neither hook nor timer. WM_INITDIALOG goes to the
// real procedure first, which fills the controls, and then WM_APP is posted. The script runs when
// that message arrives, and its button presses re-enter this procedure as WM_COMMAND.
INT_PTR CALLBACK ScriptedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    auto script = std::move(gDirectScript);
    gDirectScript = nullptr;
    // Cleared before the script, since the previous Run left it true. A stale true would skip the
    // fallback below and leave the modal loop waiting forever.
    gClosed = false;
    if (script) script(dialog);
    // The result -1 differs from the 1 of OK and the 0 of Cancel, so a check of Run's result also
    // notices a script that closed nothing.
    if (!gClosed) EndDialog(dialog, -1);  // the script forgot to close it
    return TRUE;
  }
  // Noted before the real procedure handles the command, because by the time the script returns to
  // the WM_APP branch only this flag tells that the dialog is ending.
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
    gClosed = true;
  const INT_PTR result = MonitorSettingsDlgProc(dialog, message, wParam, lParam);
  // Posted, not sent: the message waits in the queue until initialisation has returned and the
  // modal loop fetches it. A sent message would run the script inside WM_INITDIALOG.
  if (message == WM_INITDIALOG) PostMessageA(dialog, WM_APP, 0, 0);
  return result;
}

// Must be called before the action that opens the dialog, because that action blocks until the
// dialog closes. The hook covers only the calling thread, so dialog and test have to share it.
void Arm(std::function<void(HWND)> script) {
  gScript = std::move(script);
  gScripted = nullptr;
  if (!gHook) gHook = SetWindowsHookExA(WH_CBT, RunScriptOnActivate, nullptr, GetCurrentThreadId());
}

// Selected gives a negative index when the list has no selection. The marker text then shows up in
// a failed comparison, and Entry is not asked for a line that does not exist.
std::string SelectedText(HWND dialog, int control) {
  const int index = Selected(dialog, control);
  return index < 0 ? "<none>" : Entry(dialog, control, index);
}
// Picks an entry as a user would. A failed ASSERT leaves only this helper; the calling script goes
// on with its next step and can still close the dialog.
void Choose(HWND dialog, int control, const char* text) {
  // Start index -1 searches the whole list, and the exact form keeps "+1" style prefixes apart: a
  // prefix search for "1.0" or "+6 dB" could stop at a longer entry.
  const LRESULT index = SendDlgItemMessageA(dialog, control, CB_FINDSTRINGEXACT,
                                            static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  ASSERT_GE(index, 0) << text;
  SendDlgItemMessageA(dialog, control, CB_SETCURSEL, index, 0);
  // CB_SETCURSEL does not notify the parent. Without this hand-sent CBN_SELCHANGE the dialog would
  // not learn of the choice, and its fields and output rate would stay as they were.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
}

// Field by field: copies need not carry the padding.
bool SameEntry(const MonitorEntry& a, const MonitorEntry& b) {
  // A field added to MonitorEntry has to be added here too, or the neighbour check in TearDown and
  // the Cancel test will not see it change. Floats are compared exactly because untouched entries
  // are plain copies.
  return a.Mode == b.Mode && a.OutputDevice == b.OutputDevice &&
         a.OutputChannel == b.OutputChannel && a.DigitalGain == b.DigitalGain &&
         a.Decimation == b.Decimation && a.Bandwidth == b.Bandwidth &&
         a.CenterFrequency == b.CenterFrequency && a.Delay == b.Delay &&
         a.SayOverload == b.SayOverload && a.SayFrequency == b.SayFrequency &&
         a.TimeExpansion == b.TimeExpansion && a.SayStartStop == b.SayStartStop &&
         a.TimeConstant == b.TimeConstant && a.HalfDivisionRatio == b.HalfDivisionRatio;
}

// The shown channel is 2 on slot 3; its neighbours' entries must stay as they are.
constexpr int kChannel = 2;
// Different from kChannel on purpose of the checks: code that indexed the slot arrays with the
// channel number would read another rate or format.
constexpr int kSlot = 3;

// Gives each test the same known configuration and monitor entries and puts the globals it saved
// back afterwards. The dialog works directly on these globals, so the tests set them before Run
// and read them after it.
class MonitorDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two heap copies belong to the fixture. TearDown copies them back and then deletes them.
    savedEdit_ = new Configuration(gEditConfig);
    savedConfig_ = new Configuration(gConfig);
    savedMonitor_ = gMonitorSettings;
    savedTrack_ = gTrackFrequency;
    savedSeparator_ = gDecimalSeparator;
    savedChannel_ = gDialogChannel;
    gDecimalSeparator = ',';  // a comma locale, where users type "2,5"
    gMonitoring = 0;
    ApplyConfigurationDefaults(&gEditConfig, 0);
    gEditConfig.DeviceSlot[kChannel] = kSlot;
    gEditConfig.SampleRate[kSlot] = 500000;
    // Format 1 is the one for which the dialog offers all five modes, so tests can choose the
    // heterodyne entry unless they change the format.
    gEditConfig.SampleFormat[kSlot] = 1;
    gEditConfig.BufferLength[kSlot] = 0.1f;
    gEditConfig.SampleRate[0] = 44100;  // another slot's rate must not show
    gTrackFrequency = 0;
    // Every channel starts from the same nonzero values, so a write to a wrong channel differs
    // from its neighbours and is caught in TearDown.
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      MonitorEntry& e = gMonitorSettings.Channel[c];
      e = MonitorEntry{};
      // -1 is stored for the "auto" entry of the decimation list.
      e.Decimation = -1;
      // Half the ratio shown in the list: 5 here stands for the entry "10".
      e.HalfDivisionRatio = 5;
      e.Bandwidth = 5;
      e.CenterFrequency = 40000;
      // A bit field: bit 0 is the "frequency" box and bit 1 the "kHz only" box, so 2 opens with
      // only the second one ticked.
      e.SayFrequency = 2;
      // Kept in seconds, while the edit field works in milliseconds: 0.003 is shown as 3.
      e.TimeConstant = 0.003f;
    }
    // Taken after the loop, so it holds the starting values of this fixture and not those found
    // before the test.
    neighbours_ = gMonitorSettings;
  }
  void TearDown() override {
    // A script no dialog took must not run in the next test.
    gScript = nullptr;
    gPending = nullptr;
    // Runs before the globals are restored, since the restore would overwrite any stray change.
    // Being here, it covers every test of the fixture; the edited channel is left to the tests
    // themselves.
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      if (c == kChannel) continue;
      EXPECT_TRUE(SameEntry(gMonitorSettings.Channel[c], neighbours_.Channel[c]))
          << "channel " << c << " changed";
    }
    gEditConfig = *savedEdit_;
    gConfig = *savedConfig_;
    delete savedEdit_;
    delete savedConfig_;
    gMonitorSettings = savedMonitor_;
    gTrackFrequency = savedTrack_;
    gDecimalSeparator = savedSeparator_;
    gDialogChannel = savedChannel_;
  }
  // Blocks until the dialog has ended, so scripts may capture the test's locals by reference.
  // Returns the dialog's result: 1 after OK, 0 after Cancel, and -1 if the script did not close it
  // or the dialog could not be created.
  INT_PTR Run(std::function<void(HWND)> script) {
    gDirectScript = std::move(script);
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MONITOR), nullptr,
                           ScriptedProc, kChannel);
  }
  MonitorEntry& Edited() { return gMonitorSettings.Channel[kChannel]; }

  Configuration* savedEdit_ = nullptr;
  Configuration* savedConfig_ = nullptr;
  MonitorSettings savedMonitor_{};
  MonitorSettings neighbours_{};
  int32_t savedTrack_ = 0;
  char savedSeparator_ = '.';
  uint8_t savedChannel_ = 0;
};

TEST_F(MonitorDialog, OpensFromTheConfigurationButtonForTheShownChannel) {
  // The Configuration dialog copies gConfig into its working copy when it opens.
  std::memcpy(&gConfig, &gEditConfig, sizeof gConfig);
  // A real folder is created because the Configuration dialog is opened on this base directory.
  // The stored path carries a trailing backslash.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "monitor_dialog";
  std::filesystem::create_directories(folder);
  std::snprintf(gConfig.BaseDirectory, PATH_TEXT_SIZE, "%s\\", folder.string().c_str());
  for (int c = 0; c < CHANNEL_COUNT; ++c) std::snprintf(gConfig.Name[c], 16, "ch%d", c + 1);
  gConfig.Active[0] = 1;
  gConfig.Active[kChannel] = 1;
  gDialogChannel = kChannel;
  // Modeless, so the test keeps control and can press the button itself.
  HWND configuration = CreateDialogParamA(GetModuleHandleA(nullptr),
                                          MAKEINTRESOURCEA(IDD_CONFIGURATION), nullptr,
                                          ConfigurationDlgProc, 0);
  ASSERT_NE(configuration, nullptr);
  ASSERT_TRUE(IsWindowEnabled(GetDlgItem(configuration, IDC_CF_MONITOR)));
  std::string caption, inputRate;
  int modes = 0;
  // The Configuration dialog opens the Monitor dialog with its own procedure, so ScriptedProc is
  // not involved and the script has to come in through the activation hook.
  Arm([&](HWND dialog) {
    char text[64] = "";
    GetWindowTextA(dialog, text, sizeof text);
    caption = text;
    inputRate = Text(dialog, IDC_MN_INPUT_RATE);
    modes = Count(dialog, IDC_MN_MODE);
    Choose(dialog, IDC_MN_MODE, "envelope tracking");
    Press(dialog, IDOK);
  });
  // Returns only after the armed script has pressed OK in the nested modal dialog. The captured
  // texts are filled from here on.
  Press(configuration, IDC_CF_MONITOR);
  gScript = nullptr;  // taken by the dialog, or no dialog came up
  EXPECT_NE(gScripted, nullptr) << "no dialog came up";
  EXPECT_EQ(caption, "Monitor");
  // The device page may have moved the channel to another slot; the dialog shows that slot.
  const int slot = gEditConfig.DeviceSlot[kChannel];
  ASSERT_LT(slot, SLOT_COUNT);
  // The rate is looked up through the channel's slot, not with the channel number.
  EXPECT_EQ(inputRate, std::to_string(gEditConfig.SampleRate[slot]) + " Hz");
  EXPECT_EQ(modes, gEditConfig.SampleFormat[slot] == 1 ? 5 : 4);
  // The position of "envelope tracking" in the list, counted from 0, is the stored mode number.
  EXPECT_EQ(Edited().Mode, 3) << "the shown channel's entry";
  // The refilled channel list marks the monitored channel.
  char line[512] = "";
  SendDlgItemMessageA(configuration, IDC_CF_CHANNEL_LIST, LB_GETTEXT, kChannel,
                      reinterpret_cast<LPARAM>(line));
  EXPECT_NE(std::string(line).find("\tXm"), std::string::npos) << line;
  DestroyWindow(configuration);
  std::filesystem::remove_all(folder);
}

TEST_F(MonitorDialog, HeterodyneIsOfferedOnlyForSixteenBitSlots) {
  struct Case {
    int format;
    int modes;
  };
  for (const Case& c : {Case{0, 4}, Case{1, 5}, Case{2, 4}, Case{3, 4}}) {
    // The dialog builds its mode list when it opens, so the format is changed before each Run.
    gEditConfig.SampleFormat[kSlot] = static_cast<uint8_t>(c.format);
    std::vector<std::string> modes;
    Run([&](HWND dialog) {
      modes = Entries(dialog, IDC_MN_MODE);
      Press(dialog, IDCANCEL);
    });
    // ASSERT, because the indexed reads below need the entries to exist. The heterodyne mode comes
    // last, so the first four keep their positions whether it is offered or not.
    ASSERT_EQ(static_cast<int>(modes.size()), c.modes) << "format " << c.format;
    EXPECT_EQ(modes[0], "acoustic monitoring off");
    EXPECT_EQ(modes[3], "envelope tracking");
    if (c.modes == 5) {
      EXPECT_EQ(modes[4], "selective heterodyne HF monitoring");
    }
  }
}

TEST_F(MonitorDialog, EachModeShowsItsOwnFieldsAndOutputRate) {
  // The order here is the order of the flags in Case::shown; both must change together.
  const int kFields[] = {IDC_MN_DECIMATION, IDC_MN_TIME_CONSTANT, IDC_MN_BANDWIDTH,
                         IDC_MN_CENTER, IDC_MN_DIVISION};
  struct Case {
    const char* mode;
    std::vector<bool> shown;  // decimation, time constant, bandwidth, centre, division
    const char* rate;
  };
  // At 500000 Hz with decimation "auto", broad-band divides by 64: 7812.5, shown as 7812. The
  // envelope and the 5 kHz heterodyne divide by 32, giving 15625.
  const Case cases[] = {
      {"acoustic monitoring off", {false, false, false, false, false}, "-"},
      {"1:1 monitoring (output=input)", {false, false, false, false, false}, "500000 Hz"},
      {"broad-band HF monitoring", {true, false, false, false, false}, "7812 Hz"},
      {"envelope tracking", {false, true, false, false, false}, "15625 Hz"},
      {"selective heterodyne HF monitoring", {false, false, true, true, false}, "15625 Hz"},
  };
  std::map<std::string, std::vector<bool>> shown;
  std::map<std::string, std::string> rates;
  std::vector<bool> atOpen;
  std::string decimatedBy8, bandwidth20;
  Run([&](HWND dialog) {
    for (int control : kFields) atOpen.push_back(Shown(dialog, control));
    // All modes are chosen in one open dialog, so this also proves that a field shown for one mode
    // is hidden again by the next.
    for (const Case& c : cases) {
      Choose(dialog, IDC_MN_MODE, c.mode);
      for (int control : kFields) shown[c.mode].push_back(Shown(dialog, control));
      rates[c.mode] = Text(dialog, IDC_MN_OUTPUT_RATE);
    }
    EXPECT_FALSE(Shown(dialog, IDC_MN_TIME_EXPANSION));
    Choose(dialog, IDC_MN_MODE, "broad-band HF monitoring");
    // 500000 / 8 = 62500 Hz: an explicit decimation replaces the automatic 64.
    Choose(dialog, IDC_MN_DECIMATION, "8");
    decimatedBy8 = Text(dialog, IDC_MN_OUTPUT_RATE);
    Choose(dialog, IDC_MN_MODE, "selective heterodyne HF monitoring");
    Choose(dialog, IDC_MN_BANDWIDTH, "20");
    bandwidth20 = Text(dialog, IDC_MN_OUTPUT_RATE);  // p 16, d 8
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(atOpen, (std::vector<bool>{false, false, false, false, false})) << "stored mode 0";
  for (const Case& c : cases) {
    EXPECT_EQ(shown[c.mode], c.shown) << c.mode;
    EXPECT_EQ(rates[c.mode], c.rate) << c.mode;
  }
  EXPECT_EQ(decimatedBy8, "62500 Hz");
  EXPECT_EQ(bandwidth20, "62500 Hz");
}

TEST_F(MonitorDialog, ModesTheListCannotShowAreKeptByOk) {
  // Frequency division has no list entry; a stored one shows its fields and its rate.
  Edited().Mode = 5;
  // The real ratio is twice the stored half: 500000 / 20 gives the 25000 Hz expected below.
  Edited().HalfDivisionRatio = 10;
  std::vector<bool> fields;
  std::string rate;
  int selected = 0;
  Run([&](HWND dialog) {
    selected = Selected(dialog, IDC_MN_MODE);
    for (int control : {IDC_MN_DECIMATION, IDC_MN_TIME_CONSTANT, IDC_MN_BANDWIDTH,
                        IDC_MN_CENTER, IDC_MN_DIVISION})
      fields.push_back(Shown(dialog, control));
    rate = Text(dialog, IDC_MN_OUTPUT_RATE);
    Press(dialog, IDOK);
  });
  // -1 is the combo box's answer for no selection.
  EXPECT_EQ(selected, -1);
  // Time constant and division are the two fields of this mode, in the order of the list in the
  // script.
  EXPECT_EQ(fields, (std::vector<bool>{false, true, false, false, true}));
  EXPECT_EQ(rate, "25000 Hz");
  EXPECT_EQ(Edited().Mode, 5) << "OK without a mode choice keeps the stored mode";
  EXPECT_EQ(Edited().HalfDivisionRatio, 10);

  // A heterodyne stored for a slot that is not 16 bit: nothing selected, start treats it as off.
  gEditConfig.SampleFormat[kSlot] = 0;
  // The rate falls back to "-", as for monitoring off, yet OK must not replace the stored 4: the
  // slot may become 16 bit again.
  Edited().Mode = 4;
  Run([&](HWND dialog) {
    selected = Selected(dialog, IDC_MN_MODE);
    rate = Text(dialog, IDC_MN_OUTPUT_RATE);
    Press(dialog, IDOK);
  });
  EXPECT_EQ(selected, -1);
  EXPECT_EQ(rate, "-");
  EXPECT_EQ(Edited().Mode, 4);
}

TEST_F(MonitorDialog, OpeningShowsTheStoredEntry) {
  MonitorEntry& e = Edited();
  e.Mode = 3;
  e.Decimation = 32;
  e.HalfDivisionRatio = 15;
  e.Bandwidth = 10;
  e.CenterFrequency = 38000;
  e.TimeConstant = 0.0025f;
  // The gain counts steps of 6 dB: 7 * 6 = 42.
  e.DigitalGain = 7;
  // Index into the list mono, left, right.
  e.OutputChannel = 2;
  e.SayOverload = 1;
  e.SayStartStop = 1;
  e.SayFrequency = 2;  // "kHz only" without "frequency": each bit has its own box
  // 2 is the maximum amplitude measurement, 1 the instantaneous one, 0 none.
  gTrackFrequency = 2;
  std::map<int, std::string> texts;
  std::vector<std::string> delays, gains, channels;
  std::vector<bool> boxes;
  bool frequencyEnabled = false;
  Run([&](HWND dialog) {
    // Envelope mode hides most of these controls. They are read all the same, because the dialog
    // fills every field and not only the visible ones.
    for (int control : {IDC_MN_MODE, IDC_MN_DECIMATION, IDC_MN_DIVISION, IDC_MN_BANDWIDTH,
                        IDC_MN_GAIN, IDC_MN_CHANNEL, IDC_MN_DELAY})
      texts[control] = SelectedText(dialog, control);
    for (int control : {IDC_MN_CENTER, IDC_MN_TIME_CONSTANT, IDC_MN_INPUT_RATE,
                        IDC_MN_OUTPUT_RATE})
      texts[control] = Text(dialog, control);
    delays = Entries(dialog, IDC_MN_DELAY);
    gains = Entries(dialog, IDC_MN_GAIN);
    channels = Entries(dialog, IDC_MN_CHANNEL);
    for (int control : {IDC_MN_INSTANTANEOUS, IDC_MN_MAX_AMPLITUDE, IDC_MN_SAY_OVERLOAD,
                        IDC_MN_SAY_START_STOP, IDC_MN_SAY_FREQUENCY, IDC_MN_KHZ_ONLY})
      boxes.push_back(Checked(dialog, control));
    // The two frequency boxes are usable because a measurement is selected.
    frequencyEnabled = Enabled(dialog, IDC_MN_SAY_FREQUENCY) && Enabled(dialog, IDC_MN_KHZ_ONLY);
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(texts[IDC_MN_MODE], "envelope tracking");
  EXPECT_EQ(texts[IDC_MN_DECIMATION], "32");
  EXPECT_EQ(texts[IDC_MN_DIVISION], "30");
  EXPECT_EQ(texts[IDC_MN_BANDWIDTH], "10");
  EXPECT_EQ(texts[IDC_MN_GAIN], "+42 dB");
  EXPECT_EQ(texts[IDC_MN_CHANNEL], "right");
  EXPECT_EQ(texts[IDC_MN_DELAY], "0.4") << "no extra delay";
  EXPECT_EQ(texts[IDC_MN_CENTER], "38000");
  // Shown with a point although the decimal separator is set to a comma.
  EXPECT_EQ(texts[IDC_MN_TIME_CONSTANT], "2.5");
  EXPECT_EQ(texts[IDC_MN_INPUT_RATE], "500000 Hz");
  EXPECT_EQ(texts[IDC_MN_OUTPUT_RATE], "15625 Hz");
  EXPECT_EQ(delays, (std::vector<std::string>{"0.4", "0.5", "1.0", "2.0", "5.0", "10.0"}));
  EXPECT_EQ(gains, (std::vector<std::string>{"+0 dB", "+6 dB", "+12 dB", "+18 dB", "+24 dB",
                                             "+30 dB", "+36 dB", "+42 dB"}));
  EXPECT_EQ(channels, (std::vector<std::string>{"mono", "left", "right"}));
  // In the order of the loop above. The last two come from SayFrequency 2: "frequency" clear, "kHz
  // only" ticked.
  EXPECT_EQ(boxes, (std::vector<bool>{false, true, true, true, false, true}));
  EXPECT_TRUE(frequencyEnabled);
}

TEST_F(MonitorDialog, OkStoresEveryFieldAndASecondDelaySurvivesReopening) {
  gEditConfig.SampleFormat[kSlot] = 1;
  const INT_PTR result = Run([](HWND dialog) {
    Choose(dialog, IDC_MN_MODE, "envelope tracking");
    // Decimation, bandwidth, division and centre are hidden in envelope mode, and OK is still
    // expected to store them.
    Choose(dialog, IDC_MN_DECIMATION, "16");
    Choose(dialog, IDC_MN_BANDWIDTH, "3");
    Choose(dialog, IDC_MN_DIVISION, "20");
    Choose(dialog, IDC_MN_GAIN, "+18 dB");
    Choose(dialog, IDC_MN_CHANNEL, "left");
    Choose(dialog, IDC_MN_DELAY, "1.0");
    SetDlgItemTextA(dialog, IDC_MN_CENTER, "38500");
    // Typed with the comma of the locale and in milliseconds, so it has to arrive as 0.0025 s.
    SetDlgItemTextA(dialog, IDC_MN_TIME_CONSTANT, "2,5");
    Click(dialog, IDC_MN_SAY_OVERLOAD);
    Click(dialog, IDC_MN_SAY_START_STOP);
    Click(dialog, IDC_MN_MAX_AMPLITUDE);
    Click(dialog, IDC_MN_SAY_FREQUENCY);
    Click(dialog, IDC_MN_KHZ_ONLY);  // was ticked (SayFrequency 2)
    Press(dialog, IDOK);
  });
  EXPECT_EQ(result, 1);
  // A reference to the live entry, so the checks after the later runs see the values those runs
  // stored.
  const MonitorEntry& e = Edited();
  EXPECT_EQ(e.Mode, 3);
  EXPECT_EQ(e.Decimation, 16);
  EXPECT_EQ(e.Bandwidth, 3);
  // The list's 20 is stored as its half.
  EXPECT_EQ(e.HalfDivisionRatio, 10);
  EXPECT_EQ(e.DigitalGain, 3);
  EXPECT_EQ(e.OutputChannel, 1);
  EXPECT_EQ(e.Delay, 1.0f);
  EXPECT_EQ(e.CenterFrequency, 38500);
  EXPECT_FLOAT_EQ(e.TimeConstant, 0.0025f);
  EXPECT_EQ(e.SayOverload, 1);
  EXPECT_EQ(e.SayStartStop, 1);
  // Started as 2; ticking "frequency" sets bit 0 and unticking "kHz only" clears bit 1.
  EXPECT_EQ(e.SayFrequency, 1);
  EXPECT_EQ(gTrackFrequency, 2);

  // Reopened, the stored 1.0 s is the selected entry, and OK with nonsense typed into the
  // number fields keeps it and them.
  std::string delay;
  Run([&](HWND dialog) {
    delay = SelectedText(dialog, IDC_MN_DELAY);
    SetDlgItemTextA(dialog, IDC_MN_CENTER, "lots");
    // Zero parses as a number but is not accepted as a time constant, so the old value stays.
    SetDlgItemTextA(dialog, IDC_MN_TIME_CONSTANT, "0");
    // A valid choice beside the two bad ones: OK still stores it, so a rejected field does not
    // discard the rest.
    Choose(dialog, IDC_MN_DECIMATION, "auto");
    Press(dialog, IDOK);
  });
  EXPECT_EQ(delay, "1.0");
  EXPECT_EQ(e.Delay, 1.0f);
  EXPECT_EQ(e.CenterFrequency, 38500);
  EXPECT_FLOAT_EQ(e.TimeConstant, 0.0025f);
  EXPECT_EQ(e.Decimation, -1);

  // The first entry stands for no extra delay.
  Run([](HWND dialog) {
    Choose(dialog, IDC_MN_DELAY, "0.4");
    Press(dialog, IDOK);
  });
  EXPECT_EQ(e.Delay, 0.0f);
}

TEST_F(MonitorDialog, CancelStoresNothing) {
  Edited().OutputDevice = 200;  // beyond any device list
  // Copied after the device was changed, so the comparison expects 200 to survive Cancel even
  // though the list showed another device.
  const MonitorSettings before = gMonitorSettings;
  gTrackFrequency = 1;
  // Neither an index nor the -1 of an empty selection, so a script that never ran cannot pass the
  // check.
  int device = -2;
  const INT_PTR result = Run([&](HWND dialog) {
    device = Selected(dialog, IDC_MN_DEVICE);
    Choose(dialog, IDC_MN_MODE, "broad-band HF monitoring");
    Choose(dialog, IDC_MN_DELAY, "5.0");
    Choose(dialog, IDC_MN_GAIN, "+6 dB");
    SetDlgItemTextA(dialog, IDC_MN_TIME_CONSTANT, "9");
    Click(dialog, IDC_MN_MAX_AMPLITUDE);
    Click(dialog, IDC_MN_SAY_OVERLOAD);
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(result, 0);
  // Covers the edited channel as well, which TearDown leaves out.
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    EXPECT_TRUE(SameEntry(before.Channel[c], gMonitorSettings.Channel[c])) << c;
  EXPECT_EQ(gTrackFrequency, 1);
  const UINT devices = waveOutGetNumDevs();
  EXPECT_EQ(device, devices > 0 ? 0 : -1) << "a device beyond the list shows as the first";

  // OK stores the first device in its place.
  Run([](HWND dialog) { Press(dialog, IDOK); });
  // Holds with no output device too: the empty selection is stored as 0, not as -1.
  EXPECT_EQ(Edited().OutputDevice, 0);
}

TEST_F(MonitorDialog, OutputDeviceListNumbersTheDevicesFromOne) {
  std::vector<std::string> entries;
  Run([&](HWND dialog) {
    entries = Entries(dialog, IDC_MN_DEVICE);
    Press(dialog, IDCANCEL);
  });
  const UINT devices = waveOutGetNumDevs();
  // Checked first so that indexing entries by device number below stays in range.
  ASSERT_EQ(entries.size(), devices);
  for (UINT i = 0; i < devices; ++i) {
    WAVEOUTCAPSA caps{};
    ASSERT_EQ(waveOutGetDevCapsA(i, &caps, sizeof caps), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    char expected[128];
    // The version's two bytes: major above minor (Wine reports 0x00010001 as "0.1").
    std::snprintf(expected, sizeof expected, "%u %s %u.%u", i + 1, caps.szPname,
                  HIBYTE(LOWORD(caps.vDriverVersion)), LOBYTE(caps.vDriverVersion));
    EXPECT_EQ(entries[i], expected);
  }
}

TEST_F(MonitorDialog, TheTwoMeasurementBoxesExcludeEachOther) {
  struct Step {
    int click;
    bool instantaneous, maximum, frequencyEnabled;
  };
  // The steps build on each other in one open dialog. Ticking one box clears the other, clicking a
  // ticked box clears it, and the frequency boxes are enabled exactly while one of the two is
  // ticked.
  const Step steps[] = {
      {0, false, false, false},  // as opened with no measurement
      {IDC_MN_INSTANTANEOUS, true, false, true},
      {IDC_MN_MAX_AMPLITUDE, false, true, true},
      {IDC_MN_INSTANTANEOUS, true, false, true},
      {IDC_MN_INSTANTANEOUS, false, false, false},
  };
  std::vector<std::vector<bool>> seen;
  Run([&](HWND dialog) {
    for (const Step& step : steps) {
      if (step.click) Click(dialog, step.click);
      seen.push_back({Checked(dialog, IDC_MN_INSTANTANEOUS), Checked(dialog, IDC_MN_MAX_AMPLITUDE),
                      Enabled(dialog, IDC_MN_SAY_FREQUENCY), Enabled(dialog, IDC_MN_KHZ_ONLY)});
    }
    // The last step left both boxes clear, so this click ticks the maximum and OK stores 2.
    Click(dialog, IDC_MN_MAX_AMPLITUDE);
    Press(dialog, IDOK);
  });
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], (std::vector<bool>{steps[i].instantaneous, steps[i].maximum,
                                          steps[i].frequencyEnabled, steps[i].frequencyEnabled}))
        << "step " << i;
  EXPECT_EQ(gTrackFrequency, 2);
  Run([](HWND dialog) {
    // The reopened dialog starts with this box ticked from the stored 2, so a single click clears
    // it.
    Click(dialog, IDC_MN_MAX_AMPLITUDE);  // off again: no measurement
    Press(dialog, IDOK);
  });
  EXPECT_EQ(gTrackFrequency, 0);
}

}  // namespace
