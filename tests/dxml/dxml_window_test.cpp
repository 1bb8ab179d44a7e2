// The dXML record window (1894) and the settings dialog (1695) in this process: titles and
// steps through the records, the save command with its refusals and its title, text modules,
// histories in the entry lists, the wait for input, and the dialog's rows and structure file
// (read by xmllint).
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/dxml_chunk.h"
#include "common/ui_hooks.h"
#include "common/xml_text.h"
#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/wav_recording.h"
#include "field/dxml_records.h"
#include "field/dxml_structure.h"
#include "field/dxml_windows.h"
#include "field/field_windows.h"
#include "common/main_window_handle.h"
#include "resources/dxml_ids.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "settings/program_title.h"
#include "tests/dxml/dxml_fixture.h"
#include "tests/e2e_recording/recording_road.h"
#include "tests/support/caught_boxes.h"
#include "tests/support/dialog_controls.h"
#include "tests/support/scripted_dialog.h"
#include "ui/file_prompt.h"

namespace {

// The two escaped bytes are accented letters in the ANSI code page and become two bytes apiece in
// UTF-8. The blank cannot stand in an XML element name, so the tests expect Grand_Caf\xE9_\xFC in
// the window and Grand_Caf\xC3\xA9_\xC3\xBC in the XML.
constexpr char kSite[] = "Grand Caf\xE9 \xFC";  // the field name the structure files hold

// Empties this thread's message queue and returns at once when nothing is waiting. The tests have
// no message loop of their own, so whatever the windows post is handled only here or inside a
// modal dialog.
void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// xmllint's verdict on a file (a copy with an ASCII name: the shell gets its command in the
// ANSI code page).
std::string Lint(const std::string& path) {
  char temp[MAX_PATH] = "";
  GetTempPathA(sizeof temp, temp);
  // The copy always has the same name, and CopyFileA with FALSE overwrites one left by an earlier
  // run. A failed copy returns a text that can never equal the "0" the tests expect, so it shows
  // up as a failed check with the path in it.
  const std::string copy = std::string(temp) + "dxml_lint.xml";
  if (!CopyFileA(path.c_str(), copy.c_str(), FALSE)) return "no file " + path;
  const std::string verdict = recording_road::CheckXmlWithXmllint(copy);
  DeleteFileA(copy.c_str());
  return verdict;
}

// Stands in for the program's text module lookup through gUiHooks. The module of two blanks
// returns 1 because its first character is not zero, so it is up to the record window to leave it
// out. From module 3 on the text is empty and the result 0. The caller's buffer must hold 256
// characters.
int TextModule(HWND, char* text, int module) {
  const char* const modules[] = {"Myotis", "  ", "Nyctalus noctula"};
  std::snprintf(text, 256, "%s", module < 3 ? modules[module] : "");
  return text[0] != 0;
}

// Opens the real record window under a hidden main window, with message boxes caught and the
// recording state reset. Tests set flags and channels, call UseStructure, then Open; a recording
// to save into comes from CloseRecording, without any audio running.
class DxmlWindowTest : public DxmlTest {
 protected:
  void SetUp() override {
    DxmlTest::SetUp();
    // Must come before the assignments below: Restore in TearDown brings back what the globals
    // hold at this point.
    kept_.Keep(gChannelStates, gClosingChannel, gDisplayFrozen, gProgramTitle, gUiHooks);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "DxmlWindowTestMain";
    RegisterClassA(&windowClass);  // fails harmlessly when an earlier test registered it
    main_ = CreateWindowExA(0, "DxmlWindowTestMain", "main", WS_OVERLAPPEDWINDOW, 100, 120, 300, 200, nullptr,
                            nullptr, windowClass.hInstance, nullptr);
    // Boxes() recognises the program's message boxes by this very text as their caption, so the
    // two must change together.
    std::snprintf(gProgramTitle, sizeof gProgramTitle, "TOLVANE test");
    gUiHooks.GetTextModule = TextModule;
    // No channel has closed a file: this and the zero ClosedFileBytes are the state in which
    // saving is refused for want of a recording. CloseRecording replaces both.
    gClosingChannel = -1;
    for (ChannelState& s : gChannelStates) s.RecordingOpen = 0, s.ClosedFileBytes = 0;
    StartCatchingMessageBoxes();
  }
  void TearDown() override {
    // The record window goes first, while its owner and the hooks still stand. The globals are
    // restored only after both windows are gone and their last messages are handled, so no window
    // code runs on the restored values.
    CloseDxmlRecordWindow();
    DestroyWindow(main_);
    Pump();
    StopCatchingMessageBoxes();
    kept_.Restore();
    DxmlTest::TearDown();
  }

  // A structure file with the fields, named in StructureFile.
  void UseStructure(const std::vector<DxmlStructureField>& fields) {
    const std::string path = folder_ + "structure " + kSite + ".xml";
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // fails again at its later checks.
    ASSERT_EQ(WriteDxmlStructureFile(path.c_str(), fields), 1);
    std::snprintf(gDxml.StructureFile, sizeof gDxml.StructureFile, "%s", path.c_str());
  }
  static std::vector<DxmlStructureField> SiteAndCount() {
    // The values are name, type, size, locked, validation and pick list. The site is therefore
    // checked against Bog and Fen, while count has no pick list but must still be a whole number.
    return {{MakeXmlElementName(kSite), "text", "16", 0, 1, {"Bog", "Fen"}}, {"count", "int", "4", 0, 0, {}}};
  }

  HWND Open() {
    OpenDxmlRecordWindow(main_);
    Pump();
    HWND window = static_cast<HWND>(gDxml.RecordWindow);
    // ASSERT cannot be used in a function that returns a value, so a null window is only recorded
    // here and the callers assert on the result before they use it.
    EXPECT_NE(window, nullptr);
    return window;
  }
  static void Command(HWND window, int id) {
    // Zero in the high word is what a menu sends and is also BN_CLICKED, so one helper serves menu
    // items and buttons. SendMessage returns after the handler has run; Pump then delivers what
    // the handler posted.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    Pump();
  }
  static void Tick(HWND window, int ticks = 1) {
    // The timer message is sent by hand, so a test can count ticks exactly instead of waiting for
    // the clock.
    for (int i = 0; i < ticks; ++i) SendMessageA(window, WM_TIMER, 1, 0);
  }
  static void TypeRow(HWND window, int row, const char* text) { SetDlgItemTextA(window, IDC_DR_ENTRY + row, text); }
  // The boxes the code showed (the record window itself may be taken for one when it shows).
  static std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    // Taking the boxes also removes them from the catcher, so a call reports only those shown
    // since the last one. Comparing the whole list therefore also proves that no further box came
    // up.
    for (const CaughtBox& box : TakeCaughtMessageBoxes())
      if (box.Caption == "TOLVANE test") texts.push_back(box.Text);
    return texts;
  }

  // A closed recording of the channel, as the close leaves it.
  std::string CloseRecording(int channel, const char* name) {
    const std::string path = folder_ + name;
    std::string bytes = "RIFF";
    const std::string data(2000, '\x10');
    // Appends a number lowest byte first, as RIFF wants it: 2036 is 0x7F4 and becomes F4 07 00 00.
    auto le32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i)); };
    // The RIFF size leaves out its own eight-byte head: the file has 44 bytes of header and 2000
    // of data, 2044 in all, and 2044 - 8 = 36 + 2000. The tests use 2044 as the place where a dXML
    // chunk begins.
    le32(36 + 2000);
    bytes += "WAVEfmt ";
    le32(16);
    // The explicit length is needed because the text contains zero bytes; without it the string
    // would end after the first byte and shift the rest of the header. The fields are PCM and one
    // channel.
    bytes += std::string("\x01\x00\x01\x00", 4);
    le32(48000);
    // Bytes per second: 48000 frames of one 16-bit sample, two bytes each. The 2000 data bytes are
    // thus 1000 samples.
    le32(96000);
    bytes += std::string("\x02\x00\x10\x00", 4);
    bytes += "data";
    le32(2000);
    bytes += data;
    WriteFile(path, bytes);
    std::snprintf(gChannelStates[channel].FilePath, sizeof gChannelStates[channel].FilePath, "%s", path.c_str());
    gChannelStates[channel].ClosedFileBytes = static_cast<int32_t>(bytes.size());
    gChannelStates[channel].RecordingOpen = 0;
    gClosingChannel = channel;
    return path;
  }

  KeptGlobals kept_;
  HWND main_ = nullptr;
};

TEST_F(DxmlWindowTest, FourChannelsStepRoundInBothDirections) {
  // The flag and the active channels have to be set before the window is opened, since the number
  // of records follows from them: one per active channel here, a single one without the flag.
  gDxml.Flags |= DxmlFlags::PER_CHANNEL;
  for (int c = 0; c < 4; ++c) {
    gConfig.Active[c] = 1;
    std::snprintf(gConfig.Name[c], sizeof gConfig.Name[c], "mic %d", c + 1);
  }
  UseStructure(SiteAndCount());
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(gDxml.RecordCount, 4);
  EXPECT_EQ(Caption(window), "dXML metadata record (channel #1 of 4 channels)");
  EXPECT_EQ(Text(window, IDC_DR_CHANNEL), "channel #1");
  EXPECT_TRUE(Enabled(window, IDC_DR_NEXT) && Enabled(window, IDC_DR_PREVIOUS));
  HWND list = GetDlgItem(window, IDC_DR_LIST);
  ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 4);
  char label[64] = "";
  LVITEMA item{};
  item.pszText = label;
  item.cchTextMax = sizeof label;
  // The item index counts from zero while the label counts from one, so item 2 reads "3 : mic 3".
  SendMessageA(list, LVM_GETITEMTEXTA, 2, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(label, "3 : mic 3");

  // Each record its own site; ">" from the fourth goes to the first, "<" from the first to the
  // fourth.
  for (int k = 0; k < 4; ++k) {
    TypeRow(window, 0, ("Bog" + std::string(k, '!')).c_str());
    // The step commits what stands in the entry at that moment: Bog in the first record, Fen in
    // the second, nothing in the other two. The empty ones pass although the field is validated
    // against its pick list; a refused step would have kept the window from coming round to record
    // 0.
    SetDlgItemTextA(window, IDC_DR_ENTRY + 0, k == 0 ? "Bog" : k == 1 ? "Fen" : "");
    Command(window, IDC_DR_NEXT);
  }
  EXPECT_EQ(gDxml.CurrentRecord, 0);
  EXPECT_EQ(Caption(window), "dXML metadata record (channel #1 of 4 channels)");
  EXPECT_EQ(Text(window, IDC_DR_ENTRY), "Bog");
  Command(window, IDC_DR_PREVIOUS);
  EXPECT_EQ(gDxml.CurrentRecord, 3);
  EXPECT_EQ(Caption(window), "dXML metadata record (channel #4 of 4 channels)");
  EXPECT_EQ(Text(window, IDC_DR_CHANNEL), "channel #4");
  // From record 3 the first step wraps to 0 and the second reaches 1, the record that was given
  // Fen.
  Command(window, IDC_DR_NEXT);
  Command(window, IDC_DR_NEXT);
  EXPECT_EQ(Text(window, IDC_DR_ENTRY), "Fen");
  std::string record;
  ASSERT_TRUE(GetDxmlRecordXml(1, &record));
  // Record numbers count from zero, so 1 is the second channel. The empty count leaves no element
  // in the record, and the name is now in UTF-8.
  EXPECT_EQ(record, "<record><Grand_Caf\xC3\xA9_\xC3\xBC>Fen</Grand_Caf\xC3\xA9_\xC3\xBC></record>");

  // An invalid entry keeps the window on its record.
  TypeRow(window, 1, "12x");
  Command(window, IDC_DR_NEXT);
  EXPECT_EQ(gDxml.CurrentRecord, 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Meta data record cannot be saved due to invalid field entries!"});
  EXPECT_EQ(Text(window, IDC_DR_MARKER + 1), "!");
}

TEST_F(DxmlWindowTest, OneRecordHasNoStepsAndNoList) {
  UseStructure(SiteAndCount());
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Caption(window), "dXML metadata record");
  EXPECT_EQ(Text(window, IDC_DR_CHANNEL), "channel");
  EXPECT_FALSE(Enabled(window, IDC_DR_NEXT));
  EXPECT_FALSE(Shown(window, IDC_DR_LIST));
  EXPECT_FALSE(Shown(window, IDC_DR_CHANNEL));
  // Two fields in the structure file give two visible rows; the third row's controls exist but are
  // hidden.
  EXPECT_TRUE(Shown(window, IDC_DR_ENTRY + 1));
  EXPECT_FALSE(Shown(window, IDC_DR_ENTRY + 2));
  EXPECT_EQ(Text(window, IDC_DR_NAME), MakeXmlElementName(kSite));
  EXPECT_EQ(Text(window, IDC_DR_TYPE + 1), "int");
  // "v" marks a valid entry and "!" an invalid one; the row is still empty here and counts as
  // valid.
  EXPECT_EQ(Text(window, IDC_DR_MARKER), "v");
}

TEST_F(DxmlWindowTest, SaveIsRefusedBeforeAnyRecordingAndWhileOneIsOpen) {
  UseStructure(SiteAndCount());
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  Command(window, IDM_DR_SAVE);
  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         "Saving dXML data is impossible until at least one .wav file has been recorded!"});
  const std::string path = CloseRecording(2, "ch3 0001.wav");
  // CloseRecording leaves a finished file on the disk and marks the channel closed; opening it
  // again gives the save a file it could write to, so the unchanged size below shows that it was
  // the open recording that stopped it.
  gChannelStates[2].RecordingOpen = 1;
  Command(window, IDM_DR_SAVE);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Saving dXML data is not possible while a .wav file is being recorded. "
                                              "The current data set will be saved automatically once the current file "
                                              "is closed."});
  std::string bytes;
  ASSERT_TRUE(recording_road::ReadWholeFile(path, &bytes));
  EXPECT_EQ(bytes.size(), 2044u) << "nothing written";
}

TEST_F(DxmlWindowTest, SaveShowsWhereItWentThenTheTitleComesBack) {
  gDxml.Flags |= DxmlFlags::SIDECAR;
  UseStructure({{MakeXmlElementName(kSite), "text", "16", 0, 0, {}}});
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  const std::string path = CloseRecording(1, "Grand Caf\xE9 \xFC 0001.wav");
  TypeRow(window, 0, "R&D <1> \xFC");
  Command(window, IDM_DR_SAVE);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Caption(window), "saved to Grand Caf\xE9 \xFC 0001.wav");
  // The countdown starts at 7, yet the usual title is back on the sixth tick, not the seventh:
  // five ticks leave the message standing and the next one removes it.
  EXPECT_EQ(gDxml.TitleCountdown, 7);
  Tick(window, 5);
  EXPECT_EQ(Caption(window), "saved to Grand Caf\xE9 \xFC 0001.wav");
  Tick(window);
  EXPECT_EQ(Caption(window), "dXML metadata record");
  std::string bytes;
  ASSERT_TRUE(recording_road::ReadWholeFile(path, &bytes));
  // 2052 is the recording plus the eight-byte head of a chunk, so anything larger means the chunk
  // has content. The new chunk must start right behind the old end, and the RIFF size must grow
  // with it.
  ASSERT_GT(bytes.size(), 2052u);
  EXPECT_EQ(bytes.substr(2044, 4), "dXML");
  EXPECT_EQ(recording_road::U32At(bytes, 4), bytes.size() - 8);
  const std::string sidecar = DxmlSidecarPath(path.c_str());
  EXPECT_EQ(Lint(sidecar), "0");
  std::string xml;
  ASSERT_TRUE(recording_road::ReadWholeFile(sidecar, &xml));
  // The typed text holds the characters that XML reserves and one ANSI letter, so this checks the
  // escaping and the conversion to UTF-8 together.
  EXPECT_NE(xml.find("<Grand_Caf\xC3\xA9_\xC3\xBC>R&amp;D &lt;1&gt; \xC3\xBC</Grand_Caf\xC3\xA9_\xC3\xBC>"), std::string::npos)
      << xml;
}

TEST_F(DxmlWindowTest, RecordingCloseWithInvalidEntriesOrAReadOnlyFileIsNotSaved) {
  UseStructure(SiteAndCount());
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  const std::string path = CloseRecording(0, "ch1 0002.wav");
  TypeRow(window, 1, "seven");
  // As the close does it, inside a block: no box, the title tells.
  EXPECT_EQ(SaveDxmlRecord(0), 0);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Caption(window), "dXML metadata record (NOT saved!!!ch1 0002.wav)");
  // A failed save keeps its title for longer than a successful one, which starts at 7.
  EXPECT_EQ(gDxml.TitleCountdown, 10);
  std::string bytes;
  ASSERT_TRUE(recording_road::ReadWholeFile(path, &bytes));
  EXPECT_EQ(bytes.size(), 2044u);

  // Another program holds the recording (the test runs as root: a read-only flag would not
  // stop it).
  TypeRow(window, 1, "7");
  // Share mode 0 shuts out every other open of the file, also from this process. The handle must
  // be closed before the test reads the file back, or that read would fail too.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(SaveDxmlRecord(0), 0);
  EXPECT_EQ(Caption(window), "dXML metadata record (NOT saved!!!ch1 0002.wav)");
  CloseHandle(held);
  ASSERT_TRUE(recording_road::ReadWholeFile(path, &bytes));
  EXPECT_EQ(bytes.size(), 2044u) << "a held recording stays as it was";
  // The same call with the same entries succeeds once the file is free: the failed attempt used up
  // neither the record nor the reference to the recording.
  EXPECT_EQ(SaveDxmlRecord(0), 1);
  EXPECT_EQ(Caption(window), "saved to ch1 0002.wav");
  // dXML input off: nothing to save, and that is no failure.
  gDxml.Flags &= ~DxmlFlags::ENABLED;
  EXPECT_EQ(SaveDxmlRecord(0), 1);
}

TEST_F(DxmlWindowTest, TextModuleGoesBehindTheFocusedEntry) {
  gDxml.Flags |= DxmlFlags::PER_CHANNEL;
  gConfig.Active[1] = 1;  // two records: the step buttons can take the focus
  UseStructure(SiteAndCount());
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  HMENU modules = GetSubMenu(GetMenu(window), 0);
  ASSERT_EQ(GetMenuItemCount(modules), 2) << "the empty module and the placeholder are left out";
  char item[64] = "";
  GetMenuStringA(modules, 1, item, sizeof item, MF_BYPOSITION);
  EXPECT_STREQ(item, "Nyctalus noctula ");
  // Menu ids count the modules that were kept, not the hook's module numbers: Nyctalus noctula is
  // module 2 but, with the blank one left out, gets the second id.
  EXPECT_EQ(GetMenuItemID(modules, 1), static_cast<UINT>(IDM_DR_TEXT_MODULE + 1));
  HMENU bar = GetMenu(window);
  GetMenuStringA(bar, 4, item, sizeof item, MF_BYPOSITION);
  EXPECT_STREQ(item, "Help");

  TypeRow(window, 1, "Bat");
  SetFocus(GetDlgItem(window, IDC_DR_ENTRY + 1));
  Command(window, IDM_DR_TEXT_MODULE);
  // A blank is put between the existing text and the module, and the module brings its own blank
  // at the end. On an empty entry, as further down, there is no blank in front.
  EXPECT_EQ(Text(window, IDC_DR_ENTRY + 1), "Bat Myotis ");
  // The focus on a button: the first entry takes it.
  SetFocus(GetDlgItem(window, IDC_DR_NEXT));
  // A disabled button would not take the focus, and the fallback to the first entry would then go
  // untested.
  ASSERT_EQ(GetFocus(), GetDlgItem(window, IDC_DR_NEXT));
  Command(window, IDM_DR_TEXT_MODULE + 1);
  EXPECT_EQ(Text(window, IDC_DR_ENTRY), "Nyctalus noctula ");
}

TEST_F(DxmlWindowTest, CommittedValuesReturnAsTheFieldsHistory) {
  UseStructure(SiteAndCount());
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  for (const char* value : {"Fen", "Bog", "Fen"}) {
    TypeRow(window, 0, value);
    ASSERT_EQ(CommitDxmlRecord(window), 1) << value;
  }
  std::string text;
  ASSERT_TRUE(recording_road::ReadWholeFile(DxmlHistoryPath(MakeXmlElementName(kSite).c_str()), &text));
  // The newest value stands first, a repeated one moves up instead of being listed twice, and no
  // line break follows the last: Fen, Bog, Fen leaves Fen, Bog.
  EXPECT_EQ(text, "Fen\r\nBog");
  EXPECT_EQ(DxmlHistoryPath(MakeXmlElementName(kSite).c_str()),
            folder_ + "Configurations\\dXMLHistory\\Grand_Caf\xE9_\xFC.txt");
  ReopenDxmlRecordWindow(main_);
  Pump();
  // Reopening makes a new window, so the handle is fetched again; the old one must not be used
  // after this.
  window = static_cast<HWND>(gDxml.RecordWindow);
  ASSERT_NE(window, nullptr);
  // The history comes first, newest on top, then the separator, then the pick list in the order of
  // the structure file. A value in both parts is listed twice.
  EXPECT_EQ(Entries(window, IDC_DR_ENTRY),
            (std::vector<std::string>{"Fen", "Bog", DXML_LIST_SEPARATOR, "Bog", "Fen"}));
  // Only what the pick list holds is valid.
  TypeRow(window, 0, "Carr");
  EXPECT_EQ(ValidateDxmlEntries(window), 0);
  EXPECT_EQ(Text(window, IDC_DR_MARKER), "!");
}

TEST_F(DxmlWindowTest, WaitForInputEndsWithSaveTheCloseBoxOrEscape) {
  gDxml.Flags |= DxmlFlags::WAIT_FOR_INPUT;
  UseStructure(SiteAndCount());
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  CloseRecording(0, "ch1 0003.wav");
  // The wait is set by hand because no monitoring runs here. The closed recording above matters:
  // without it the save would be refused.
  gDxml.WaitingForInput = 1;
  gDisplayFrozen = 1;
  Tick(window);
  EXPECT_EQ(Caption(window), "Trigger disabled - waiting for input!");
  Command(window, IDM_DR_SAVE);
  EXPECT_EQ(gDxml.WaitingForInput, 0);
  EXPECT_EQ(gDisplayFrozen, 0);

  gDxml.WaitingForInput = 1;
  gDisplayFrozen = 1;
  // IDCANCEL is the command the dialog manager sends for the Escape key.
  Command(window, IDCANCEL);
  EXPECT_EQ(gDxml.RecordWindow, nullptr);
  // Escape ends the wait as well: kept, it froze the display for the rest of the run and held
  // triggers again once the window was opened anew.
  EXPECT_EQ(gDxml.WaitingForInput, 0);
  EXPECT_EQ(gDisplayFrozen, 0);
  window = Open();
  ASSERT_NE(window, nullptr);
  gDxml.WaitingForInput = 1;
  gDisplayFrozen = 1;
  SendMessageA(window, WM_CLOSE, 0, 0);
  Pump();
  EXPECT_EQ(gDxml.RecordWindow, nullptr);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(gDxml.WaitingForInput, 0);
  EXPECT_EQ(gDisplayFrozen, 0);
}

// ---- Dialog 1695 --------------------------------------------------------------------------

using DxmlSettingsTest = DxmlWindowTest;

TEST_F(DxmlSettingsTest, RowMovedUpTwiceIsSavedInItsNewPlaceAndXmllintReadsTheFile) {
  UseStructure({{"site", "text", "16", 0, 1, {"Bog", "Fen"}}, {"bat", "bool", "", 1, 0, {}},
                {MakeXmlElementName(kSite), "text", "32", 1, 0, {"R&D <1> \xFC", "b"}}});
  RunScripted(IDD_DXML_SETTINGS, DxmlInputSettingsDlgProc, [](HWND d) {
    EXPECT_EQ(Text(d, IDC_DS_NAME + 2), "Grand_Caf\xE9_\xFC");
    EXPECT_EQ(Text(d, IDC_DS_PICK_LIST + 2), "R&D <1> \xFC, b");
    EXPECT_TRUE(Shown(d, IDC_DS_NAME + 2));
    EXPECT_FALSE(Shown(d, IDC_DS_NAME + 3));
    EXPECT_FALSE(Shown(d, IDC_DS_SIZE + 1)) << "a bool field has no size";
    // Rows not in use already hold a default name made from their number, counted from one, so the
    // fourth row is "field4" while still hidden.
    EXPECT_EQ(Text(d, IDC_DS_NAME + 3), "field4");
    EXPECT_FALSE(Enabled(d, IDC_DS_UP));
    Click(d, IDC_DS_SELECT + 2);
    EXPECT_TRUE(Enabled(d, IDC_DS_UP));
    EXPECT_FALSE(Enabled(d, IDC_DS_DOWN));
    // The order goes from site, bat, Caf\xE9 to site, Caf\xE9, bat and then to Caf\xE9, site, bat.
    // The selection travels with the row, otherwise the second press would move a different one.
    Press(d, IDC_DS_UP);
    Press(d, IDC_DS_UP);
    EXPECT_TRUE(Checked(d, IDC_DS_SELECT));
    EXPECT_TRUE(Checked(d, IDC_DS_LOCK));
    EXPECT_EQ(Text(d, IDC_DS_SIZE), "32");
    EXPECT_EQ(Text(d, IDC_DS_NAME + 2), "bat");
    EXPECT_TRUE(Checked(d, IDC_DS_LOCK + 2));
    Press(d, IDC_DS_OK);
  });
  std::vector<DxmlStructureField> fields;
  ASSERT_EQ(ReadDxmlStructureFile(gDxml.StructureFile, &fields), DXML_STRUCTURE_READ);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].Name, "Grand_Caf\xE9_\xFC");
  EXPECT_EQ(fields[0].Locked, 1);
  EXPECT_EQ(fields[0].PickList, (std::vector<std::string>{"R&D <1> \xFC", "b"}));
  EXPECT_EQ(fields[1].Name, "site");
  EXPECT_EQ(fields[1].Validation, 1);
  EXPECT_EQ(fields[2].Type, "bool");
  EXPECT_EQ(Lint(gDxml.StructureFile), "0");
  EXPECT_EQ(gDxml.Flags, static_cast<int32_t>(DxmlFlags::ENABLED | DxmlFlags::HISTORY));
}

TEST_F(DxmlSettingsTest, OptionsResetAndTheSixteenthRow) {
  gDxml.StructureFile[0] = 0;  // none yet: the default file in the data folder
  RunScripted(IDD_DXML_SETTINGS, DxmlInputSettingsDlgProc, [](HWND d) {
    EXPECT_EQ(Text(d, IDC_DS_NAME), "field1");
    EXPECT_TRUE(Checked(d, IDC_DS_ENABLE) && Checked(d, IDC_DS_HISTORY));
    Click(d, IDC_DS_PER_CHANNEL);
    Click(d, IDC_DS_SIDECAR);
    Click(d, IDC_DS_WAIT);
    // There are 16 rows and one is there from the start, so 15 presses fill the dialog and the
    // other five must have no effect.
    for (int i = 0; i < 20; ++i) Press(d, IDC_DS_ADD);
    EXPECT_TRUE(Shown(d, IDC_DS_NAME + 15));
    Choose(d, IDC_DS_TYPE + 15, 2);  // int
    EXPECT_FALSE(Shown(d, IDC_DS_PICK_LIST + 15));
    EXPECT_TRUE(Shown(d, IDC_DS_SIZE + 15));
    Click(d, IDC_DS_SELECT + 15);
    EXPECT_TRUE(Enabled(d, IDC_DS_UP));
    EXPECT_FALSE(Enabled(d, IDC_DS_DOWN));
    Click(d, IDC_DS_SELECT + 3);
    EXPECT_FALSE(Checked(d, IDC_DS_SELECT + 15)) << "one row selected at most";
    // Removing the fourth row moves the later ones up with their contents: field5 takes its place
    // and the sixteenth row disappears.
    Press(d, IDC_DS_REMOVE);
    EXPECT_FALSE(Shown(d, IDC_DS_NAME + 15));
    EXPECT_EQ(Text(d, IDC_DS_NAME + 3), "field5");
    Type(d, IDC_DS_NAME, "site");
    // Reset brings the rows back to a single default field but leaves the option boxes as they
    // were clicked, as the flags after OK show.
    Press(d, IDC_DS_RESET);
    EXPECT_EQ(Text(d, IDC_DS_NAME), "field1");
    EXPECT_EQ(Text(d, IDC_DS_SIZE), "32");
    EXPECT_FALSE(Shown(d, IDC_DS_NAME + 1));
    Press(d, IDC_DS_OK);
  });
  EXPECT_STREQ(gDxml.StructureFile, (folder_ + "Configurations\\dXMLdBStructure.xml").c_str());
  EXPECT_EQ(gDxml.Flags, static_cast<int32_t>(DxmlFlags::ENABLED | DxmlFlags::HISTORY | DxmlFlags::PER_CHANNEL |
                                              DxmlFlags::SIDECAR | DxmlFlags::WAIT_FOR_INPUT));
  std::vector<DxmlStructureField> fields;
  ASSERT_EQ(ReadDxmlStructureFile(gDxml.StructureFile, &fields), DXML_STRUCTURE_READ);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].Name, "field1");
  EXPECT_EQ(fields[0].Size, "32");
}

TEST_F(DxmlSettingsTest, CancelKeepsEverythingAndAWrongFileIsRefused) {
  const std::string path = folder_ + "calls.xml";
  // This is well-formed XML with a different root element, so the refusal comes from the structure
  // check and not from a parse error. The dialog then falls back to the default row.
  WriteFile(path, XmlDocumentStart("calls") + "<field><name>x</name></field></calls>");
  std::snprintf(gDxml.StructureFile, sizeof gDxml.StructureFile, "%s", path.c_str());
  const int32_t flags = gDxml.Flags;
  RunScripted(IDD_DXML_SETTINGS, DxmlInputSettingsDlgProc, [](HWND d) {
    EXPECT_EQ(Text(d, IDC_DS_NAME), "field1");
    Click(d, IDC_DS_ENABLE);
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(Boxes(), std::vector<std::string>{"The selected XML file does not contain a valid dXML database structure!"});
  EXPECT_EQ(gDxml.Flags, flags);
  std::string text;
  ASSERT_TRUE(recording_road::ReadWholeFile(path, &text));
  EXPECT_EQ(text.find("dXMLdBStructure"), std::string::npos) << "not written on Cancel";
}

TEST_F(DxmlSettingsTest, WeatherStationGivesALockedRowWhenInputWasOff) {
  UseStructure(SiteAndCount());
  // Input is off, so the dialog offers the weather station's field instead of the rows in the
  // structure file, and ticks the enable box itself.
  gDxml.Flags = DxmlFlags::HISTORY;
  gWeatherSettings.SetupFlags = WeatherSetupFlags::ENABLED | WeatherFieldBit(WEATHER_TEMPERATURE);
  RunScripted(IDD_DXML_SETTINGS, DxmlInputSettingsDlgProc, [](HWND d) {
    EXPECT_TRUE(Checked(d, IDC_DS_ENABLE));
    EXPECT_EQ(Text(d, IDC_DS_NAME), "temperature");
    EXPECT_EQ(Text(d, IDC_DS_SIZE), "6");
    EXPECT_EQ(Text(d, IDC_DS_TYPE), "text");
    EXPECT_TRUE(Checked(d, IDC_DS_LOCK));
    EXPECT_FALSE(Shown(d, IDC_DS_NAME + 1));
    Press(d, IDCANCEL);
  });
}

// The file-name prompt after a close: OK stores the record into the recording, then renames
// it, and the sidecar file follows; invalid entries keep the prompt open and the name; Cancel
// keeps the name and stores the record all the same.
TEST_F(DxmlWindowTest, FilePromptStoresTheRecordAndTheSidecarFollowsTheRename) {
  KeptGlobals prompt;
  prompt.Keep(gConfig.BaseDirectory, gFileNameSettings, gLastClosedFile, gFilePromptOpen, gChannelLogText, gInstance);
  gInstance = GetModuleHandleA(nullptr);
  gDxml.Flags |= DxmlFlags::SIDECAR;
  std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", folder_.c_str());
  gFileNameSettings.PromptForFilename = 1;
  // The recordings are named prefix plus number. The name typed in the prompt replaces only the
  // prefix "T", so T0000012.wav with "bat" becomes bat0000012.wav.
  gFileNameSettings.prefixonly = 1;
  gFileNameSettings.keep = 0;
  std::snprintf(gFileNameSettings.prefix, sizeof gFileNameSettings.prefix, "T");
  UseStructure({{MakeXmlElementName(kSite), "text", "16", 0, 0, {}}, {"count", "int", "4", 0, 0, {}}});
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  // Sets up what a close leaves behind for the prompt: a finished file, its path as the last one
  // closed, and the flag for an open prompt. The record window stays open and keeps its entries
  // from one call to the next.
  auto closeAndPrompt = [&](const char* name) {
    const std::string path = CloseRecording(0, name);
    std::snprintf(gLastClosedFile, sizeof gLastClosedFile, "%s", path.c_str());
    gChannelLogText[0][0] = 0;
    gFilePromptOpen = 1;
    HWND dialog = OpenFileNamePrompt(main_, 0);
    EXPECT_NE(dialog, nullptr);
    return dialog;
  };
  auto chunkOf = [](const std::string& path) {
    std::string bytes;
    recording_road::ReadWholeFile(path, &bytes);
    // Whatever follows the original 2044 bytes, that is, the dXML chunk with its head. A file that
    // cannot be read gives an empty string as well, the same as one without a chunk.
    return bytes.size() > 2044 ? bytes.substr(2044) : std::string();
  };

  HWND dialog = closeAndPrompt("T0000012.wav");
  ASSERT_NE(dialog, nullptr);
  TypeRow(window, 0, "Bog");
  TypeRow(window, 1, "12x");
  SetDlgItemTextA(dialog, IDC_FP_NAME, "bat");
  Press(dialog, IDOK);
  // (The box catcher takes the prompt, activated again, for a box and answers it with OK: one
  // more try, one more box.)
  const std::vector<std::string> boxes = Boxes();
  EXPECT_FALSE(boxes.empty());
  for (const std::string& box : boxes) EXPECT_EQ(box, "Meta data record cannot be saved due to invalid field entries!");
  EXPECT_EQ(gFilePromptDialog, dialog) << "the prompt stays open";
  EXPECT_EQ(chunkOf(folder_ + "T0000012.wav"), "");
  TypeRow(window, 1, "12");
  Press(dialog, IDOK);
  EXPECT_EQ(gFilePromptDialog, nullptr);
  const std::string renamed = folder_ + "bat0000012.wav";
  EXPECT_EQ(chunkOf(renamed).compare(0, 4, "dXML"), 0) << "the recording took its record before the rename";
  std::string sidecar;
  EXPECT_TRUE(recording_road::ReadWholeFile(folder_ + "bat0000012.xml", &sidecar));
  EXPECT_NE(sidecar.find("<count>12</count>"), std::string::npos) << sidecar;
  EXPECT_FALSE(recording_road::ReadWholeFile(folder_ + "T0000012.xml", &sidecar)) << "no sidecar left behind";
  EXPECT_EQ(Lint(folder_ + "bat0000012.xml"), "0");

  dialog = closeAndPrompt("T0000013.wav");
  ASSERT_NE(dialog, nullptr);
  TypeRow(window, 1, "13");
  Press(dialog, IDCANCEL);
  EXPECT_EQ(gFilePromptDialog, nullptr);
  // Found under the old name, the file shows that Cancel did not rename it; the count of 13 shows
  // that the record was stored nevertheless.
  EXPECT_NE(chunkOf(folder_ + "T0000013.wav").find("<count>13</count>"), std::string::npos);
}

}  // namespace
