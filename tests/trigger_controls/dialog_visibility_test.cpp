// The visibility rules of the control output, playlist and shut-down dialogs on dialogs built
// in memory with the controls the rules touch. Every case runs from all controls shown and
// again from all hidden, so a rule that forgets to show or to hide fails either way.
#include "settings/dialog_visibility.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "resources/ctrl_out_playlist_shutdown_ids.h"
#include "settings/settings_blocks.h"

namespace {

// Atoms of the predefined window classes, in the form a dialog template stores them: a word of
// 0xFFFF followed by the atom.
constexpr WORD BUTTON = 0x0080, EDIT = 0x0081, STATIC = 0x0082, COMBO = 0x0085;
// Zero is no class atom here but a marker. The up-down control is a common control without a
// predefined atom, so the constructor writes its class name as text when it meets this value.
constexpr WORD UPDOWN = 0;  // by class name

// One control of a template. Style holds just the class-specific bits, since the constructor adds
// WS_CHILD and WS_VISIBLE itself.
struct Item {
  int Id;
  WORD Class;
  DWORD Style;
};

// A DLGTEMPLATE with its items, built word by word.
class DialogTemplate {
 public:
  // The order of the appends is the binary layout Windows expects: header, menu, window class,
  // title, font size, typeface, then the items. A word left out or added shifts what follows, and
  // the dialog is then misread or not created.
  explicit DialogTemplate(std::initializer_list<Item> items) {
    DLGTEMPLATE header = {};
    // DS_SETFONT promises a point size and a typeface name after the title, so this flag and the
    // two appends that follow the title belong together. WS_VISIBLE is left out, so the dialog
    // itself stays off the screen.
    header.style = WS_POPUP | DS_SETFONT;
    // Windows reads exactly this many items from the block, so the count has to match the loop
    // below.
    header.cdit = static_cast<WORD>(items.size());
    header.cx = 300;
    header.cy = 200;
    Append(&header, sizeof header);
    words_.push_back(0);  // no menu
    words_.push_back(0);  // standard class
    AppendText("visibility");
    words_.push_back(8);
    AppendText("MS Shell Dlg");
    short y = 0;
    for (const Item& item : items) {
      // words_ counts 16-bit words, so an odd size means the next item would start off a DWORD
      // boundary. Example: 9 header words, 2 zeros, 11 for the title, 1 for the size and 13 for
      // the typeface make 36, which is even, so the first item needs no padding.
      if (words_.size() % 2) words_.push_back(0);  // items start on a DWORD
      DLGITEMTEMPLATE t = {};
      // Controls start with their own WS_VISIBLE bit set, the bit that Shown() reads later.
      t.style = WS_CHILD | WS_VISIBLE | item.Style;
      t.y = y;
      // Stacks the controls 12 units apart. With 18 items the last one starts at 204, below the
      // dialog's height of 200, which does no harm because the tests read style bits and not what
      // is painted.
      y = static_cast<short>(y + 12);
      t.cx = 60;
      // The height of a drop-down combo box includes its opened list, so it gets more than the
      // other classes.
      t.cy = item.Class == COMBO ? 80 : 10;
      t.id = static_cast<WORD>(item.Id);
      Append(&t, sizeof t);
      if (item.Class == UPDOWN) {
        AppendText(UPDOWN_CLASSA);
      } else {
        // 0xFFFF tells Windows that the next word is a class atom and not the first letter of a
        // class name.
        words_.push_back(0xFFFF);
        words_.push_back(item.Class);
      }
      AppendText("x");
      words_.push_back(0);  // no creation data
    }
  }
  // Returns null when Windows rejects the template or a class in it is not registered. The words
  // are read during the call, and the caller owns the window and must destroy it.
  HWND Create() {
    return CreateDialogIndirectParamA(GetModuleHandleA(nullptr),
                                      reinterpret_cast<LPCDLGTEMPLATEA>(words_.data()), nullptr,
                                      Proc, 0);
  }

 private:
  // TRUE for WM_INITDIALOG lets Windows set the default focus, and zero for the rest leaves the
  // message to the default dialog handling. No program code runs here, so a control changes only
  // through the test or the rule under test.
  static INT_PTR CALLBACK Proc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
  }
  // Takes whole words, so size must be even. Both template structs are 18 bytes and add 9 words
  // each.
  void Append(const void* data, size_t size) {
    const size_t at = words_.size();
    words_.resize(at + size / 2);
    std::memcpy(words_.data() + at, data, size);
  }
  // Template strings are 16-bit text even for the A variant of the create call, so each character
  // is widened to a word. This plain cast suits ASCII text only.
  void AppendText(const char* text) {
    for (const char* p = text; *p; ++p) words_.push_back(static_cast<WORD>(*p));
    words_.push_back(0);
  }
  std::vector<WORD> words_;
};

// Gives each case its own dialog and puts gPlaylistSettings back afterwards, because the playlist
// rule reads that global and a changed value would leak into later tests.
class DialogVisibility : public ::testing::Test {
 protected:
  void SetUp() override {
    // The up-down class has to be registered before a template names it, otherwise creating the
    // shut-down dialog fails.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    savedPlaylist_ = gPlaylistSettings;
  }
  void TearDown() override {
    // dialog_ is still null if creation failed or Open() was never reached.
    if (dialog_) DestroyWindow(dialog_);
    gPlaylistSettings = savedPlaylist_;
  }
  void Open(DialogTemplate& t) {
    dialog_ = t.Create();
    ASSERT_NE(dialog_, nullptr);
  }
  // Adds the entries "0", "1" and so on. A list must be longer than the highest index a test
  // selects, because CB_SETCURSEL past the end clears the selection instead.
  void Fill(int control, int count) {
    for (int i = 0; i < count; ++i)
      SendDlgItemMessageA(dialog_, control, CB_ADDSTRING, 0,
                          reinterpret_cast<LPARAM>(std::to_string(i).c_str()));
  }
  // An entry of -1 clears the selection, which is how the tests produce a combo box with nothing
  // chosen.
  void Select(int control, int entry) {
    SendDlgItemMessageA(dialog_, control, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  }
  void Tick(int control, bool on) {
    CheckDlgButton(dialog_, control, on ? BST_CHECKED : BST_UNCHECKED);
  }
  void ShowAll(std::initializer_list<int> controls, bool on) {
    for (int control : controls) ShowWindow(GetDlgItem(dialog_, control), on ? SW_SHOW : SW_HIDE);
  }
  // Reads the control's own style bit. IsWindowVisible would also ask whether the parent is
  // visible, and the dialog never is, so it would report each control as hidden.
  bool Shown(int control) {
    HWND window = GetDlgItem(dialog_, control);
    EXPECT_NE(window, nullptr) << control;
    return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0;
  }
  void Expect(std::initializer_list<int> controls, bool shown) {
    for (int control : controls) EXPECT_EQ(Shown(control), shown) << "control " << control;
  }
  std::string Text(int control) {
    char text[32] = "";
    GetDlgItemTextA(dialog_, control, text, sizeof text);
    return text;
  }

  HWND dialog_ = nullptr;
  PlaylistSettings savedPlaylist_;
};

// ---- Control output settings (150)

DialogTemplate CtrlOutTemplate() {
  return DialogTemplate({{IDC_CO_ACTION, COMBO, CBS_DROPDOWNLIST},
                         {IDC_CO_START_LABEL, STATIC, 0},
                         {IDC_CO_END_LABEL, STATIC, 0},
                         {IDC_CO_START_FILE, BUTTON, BS_PUSHBUTTON},
                         {IDC_CO_END_FILE, BUTTON, BS_PUSHBUTTON},
                         {IDC_CO_START_DDE_HINT, STATIC, 0},
                         {IDC_CO_END_DDE_HINT, STATIC, 0},
                         {IDC_CO_APPEND_FILE_NAME, BUTTON, BS_AUTOCHECKBOX},
                         {IDC_CO_APPEND_CHANNEL, BUTTON, BS_AUTOCHECKBOX},
                         {IDC_CO_ANY_TRIGGER, BUTTON, BS_AUTOCHECKBOX},
                         {IDC_CO_TRIGGER_OUT, COMBO, CBS_DROPDOWNLIST},
                         {IDC_CO_TIME_PROGRAM_EDIT, BUTTON, BS_PUSHBUTTON}});
}

// These macros expand to bare comma-separated ids, so several groups can be joined inside one pair
// of braces.
#define CO_TEXTS IDC_CO_START_LABEL, IDC_CO_END_LABEL
#define CO_FILES IDC_CO_START_FILE, IDC_CO_END_FILE
#define CO_HINTS IDC_CO_START_DDE_HINT, IDC_CO_END_DDE_HINT
#define CO_APPEND IDC_CO_APPEND_FILE_NAME, IDC_CO_APPEND_CHANNEL

TEST_F(DialogVisibility, ControlOutputActionTable) {
  DialogTemplate t = CtrlOutTemplate();
  Open(t);
  // CB_SETCURSEL needs a real sixth entry, or selecting index 5 below would be the same test as
  // selecting none.
  Fill(IDC_CO_ACTION, 6);  // the five actions and one entry the rule does not know
  struct Case {
    int Action;
    bool Texts, Files, Hints, Append;
  } cases[] = {{0, false, false, false, false},
               {1, true, true, false, true},
               {2, true, false, true, true},
               {3, true, false, true, true},
               {4, true, true, false, false}};
  for (const Case& c : cases)
    for (bool start : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "action " << c.Action << " from shown " << start);
      ShowAll({CO_TEXTS, CO_FILES, CO_HINTS, CO_APPEND}, start);
      Select(IDC_CO_ACTION, c.Action);
      UpdateCtrlOutActionControls(dialog_);
      Expect({CO_TEXTS}, c.Texts);
      Expect({CO_FILES}, c.Files);
      Expect({CO_HINTS}, c.Hints);
      Expect({CO_APPEND}, c.Append);
    }
  // An entry beyond the fifth, or none, changes nothing.
  for (int entry : {5, -1}) {
    // This mix of shown and hidden groups matches no row of the table above, so applying any of
    // the five actions by mistake would change at least one group.
    ShowAll({CO_TEXTS, CO_HINTS}, true);
    ShowAll({CO_FILES, CO_APPEND}, false);
    Select(IDC_CO_ACTION, entry);
    UpdateCtrlOutActionControls(dialog_);
    Expect({CO_TEXTS, CO_HINTS}, true);
    Expect({CO_FILES, CO_APPEND}, false);
  }
}

// Runs two updates in a row without resetting the controls in between, so the second has to undo
// what the first did: the file buttons go and the hints appear, while the append boxes and labels
// stay.
TEST_F(DialogVisibility, RunExeToDdePokeSwapsFileButtonsForHints) {
  DialogTemplate t = CtrlOutTemplate();
  Open(t);
  Fill(IDC_CO_ACTION, 5);
  Select(IDC_CO_ACTION, 1);
  UpdateCtrlOutActionControls(dialog_);
  Expect({CO_FILES, CO_APPEND}, true);
  Expect({CO_HINTS}, false);
  Select(IDC_CO_ACTION, 2);
  UpdateCtrlOutActionControls(dialog_);
  Expect({CO_FILES}, false);
  Expect({CO_HINTS, CO_APPEND, CO_TEXTS}, true);
}

// The button needs both the ticked box and an entry from 17 to 24. The cases take both ends, a
// middle value, the neighbours 16 and 25, a middle value with the box off, and no selection at
// all.
TEST_F(DialogVisibility, TimeProgramEditOnlyForAnyTriggerOnATimeProgram) {
  DialogTemplate t = CtrlOutTemplate();
  Open(t);
  // Thirty entries make 25 a valid selection, so that case tests the upper limit and not an empty
  // selection.
  Fill(IDC_CO_TRIGGER_OUT, 30);
  struct Case {
    bool AnyTrigger;
    int Entry;
    bool Shown;
  } cases[] = {{true, 17, true},  {true, 24, true},   {true, 20, true}, {true, 16, false},
               {true, 25, false}, {false, 20, false}, {true, -1, false}};
  for (const Case& c : cases)
    for (bool start : {true, false}) {
      SCOPED_TRACE(::testing::Message()
                   << c.AnyTrigger << " entry " << c.Entry << " from " << start);
      ShowAll({IDC_CO_TIME_PROGRAM_EDIT}, start);
      Tick(IDC_CO_ANY_TRIGGER, c.AnyTrigger);
      Select(IDC_CO_TRIGGER_OUT, c.Entry);
      UpdateCtrlOutTriggerControls(dialog_);
      Expect({IDC_CO_TIME_PROGRAM_EDIT}, c.Shown);
    }
}

// ---- Playlist window (143)

#define PL_PLAIN                                                                          \
  IDC_PL_STOP_AFTER_EACH, IDC_PL_LOOP, IDC_PL_RANDOMIZE, IDC_PL_DELAY, IDC_PL_DELAY_TEXT, \
      IDC_PL_NEXT_BUTTON, IDC_PL_NEXT_TEXT
// IDC_PL_START_BASE belongs to this group as a control to show or hide. Its list stays empty in
// the test, as the start base comes from gPlaylistSettings.
#define PL_TIMETABLE \
  IDC_PL_START_TIME, IDC_PL_START_TIME_LABEL, IDC_PL_HH_MM_SS, IDC_PL_START_TEXT, IDC_PL_START_BASE
// Kept apart from the timetable group because the offsets also depend on the start base.
#define PL_OFFSETS IDC_PL_OFFSET1, IDC_PL_OFFSET2

TEST_F(DialogVisibility, PlaylistTimetableWithStartBase) {
  DialogTemplate t({{IDC_PL_STOP_AFTER_EACH, BUTTON, BS_AUTOCHECKBOX},
                    {IDC_PL_LOOP, BUTTON, BS_AUTOCHECKBOX},
                    {IDC_PL_RANDOMIZE, BUTTON, BS_AUTOCHECKBOX},
                    {IDC_PL_DELAY, BUTTON, BS_AUTOCHECKBOX},
                    {IDC_PL_DELAY_TEXT, EDIT, 0},
                    {IDC_PL_NEXT_BUTTON, BUTTON, BS_PUSHBUTTON},
                    {IDC_PL_NEXT_TEXT, STATIC, 0},
                    {IDC_PL_START_TIME, EDIT, 0},
                    {IDC_PL_START_TIME_LABEL, STATIC, 0},
                    {IDC_PL_HH_MM_SS, STATIC, 0},
                    {IDC_PL_START_TEXT, STATIC, 0},
                    {IDC_PL_START_BASE, COMBO, CBS_DROPDOWNLIST},
                    {IDC_PL_OFFSET1, EDIT, 0},
                    {IDC_PL_OFFSET2, EDIT, 0}});
  Open(t);
  // With the timetable on, the offsets appear for the two sun-based start values and are hidden
  // for the other two.
  struct Case {
    int Timetable, StartBase;
    bool Offsets;
  } cases[] = {{1, RELATIVE_TO_START, false},
               {1, ABSOLUTE_TIME, false},
               {1, RELATIVE_TO_SUNRISE, true},
               {1, RELATIVE_TO_SUNSET, true}};
  for (const Case& c : cases)
    for (bool start : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "abstime " << c.StartBase << " from " << start);
      ShowAll({PL_PLAIN, PL_TIMETABLE, PL_OFFSETS}, start);
      gPlaylistSettings.Timetable = c.Timetable;
      gPlaylistSettings.StartBase = static_cast<uint8_t>(c.StartBase);
      UpdatePlaylistTimetableControls(dialog_);
      Expect({PL_PLAIN}, false);
      Expect({PL_TIMETABLE}, true);
      Expect({PL_OFFSETS}, c.Offsets);
    }
  // Timetable off: the plain controls come back; the offsets keep their state.
  for (bool offsets : {true, false}) {
    ShowAll({PL_PLAIN}, false);
    ShowAll({PL_TIMETABLE}, true);
    ShowAll({PL_OFFSETS}, offsets);
    gPlaylistSettings.Timetable = 0;
    // Sunset would show the offsets if the timetable were on. Offsets that start hidden and stay
    // hidden therefore prove that the start base is ignored while it is off.
    gPlaylistSettings.StartBase = RELATIVE_TO_SUNSET;
    UpdatePlaylistTimetableControls(dialog_);
    Expect({PL_PLAIN}, true);
    Expect({PL_TIMETABLE}, false);
    Expect({PL_OFFSETS}, offsets);
  }
}

// ---- Shut Down / Sleep Time (152)

#define SD_FROM                                                                   \
  IDC_SD_FROM_LABEL, IDC_SD_FROM_HOUR, IDC_SD_FROM_MINUTE, IDC_SD_FROM_HOUR_SPIN, \
      IDC_SD_FROM_MINUTE_SPIN, IDC_SD_FROM_COLON, IDC_SD_HH, IDC_SD_MM
// Has no counterpart to IDC_SD_HH and IDC_SD_MM, which belong to the from group and follow its
// visibility.
#define SD_UNTIL                                                                      \
  IDC_SD_UNTIL_LABEL, IDC_SD_UNTIL_HOUR, IDC_SD_UNTIL_MINUTE, IDC_SD_UNTIL_HOUR_SPIN, \
      IDC_SD_UNTIL_MINUTE_SPIN, IDC_SD_UNTIL_COLON
#define SD_PROGRAM IDC_SD_TIME_PROGRAM, IDC_SD_TIME_PROGRAM_EDIT

TEST_F(DialogVisibility, ShutdownModeAndAdvanced) {
  DialogTemplate t({{IDC_SD_MODE, COMBO, CBS_DROPDOWNLIST},
                    {IDC_SD_ADVANCED, BUTTON, BS_AUTOCHECKBOX},
                    {IDC_SD_TIME_PROGRAM, COMBO, CBS_DROPDOWNLIST},
                    {IDC_SD_TIME_PROGRAM_EDIT, BUTTON, BS_PUSHBUTTON},
                    {IDC_SD_FROM_LABEL, STATIC, 0},
                    {IDC_SD_FROM_HOUR, EDIT, 0},
                    {IDC_SD_FROM_MINUTE, EDIT, 0},
                    {IDC_SD_FROM_HOUR_SPIN, UPDOWN, 0},
                    {IDC_SD_FROM_MINUTE_SPIN, UPDOWN, 0},
                    {IDC_SD_FROM_COLON, STATIC, 0},
                    {IDC_SD_HH, STATIC, 0},
                    {IDC_SD_MM, STATIC, 0},
                    {IDC_SD_UNTIL_LABEL, STATIC, 0},
                    {IDC_SD_UNTIL_HOUR, EDIT, 0},
                    {IDC_SD_UNTIL_MINUTE, EDIT, 0},
                    {IDC_SD_UNTIL_HOUR_SPIN, UPDOWN, 0},
                    {IDC_SD_UNTIL_MINUTE_SPIN, UPDOWN, 0},
                    {IDC_SD_UNTIL_COLON, STATIC, 0}});
  Open(t);
  Fill(IDC_SD_MODE, 4);
  // Modes 1 and 2 offer the advanced box, which swaps both time fields for the time program. Modes
  // 0 and 3 have a single time, so the until group is hidden and the label reads "at :". The row
  // for mode 0 with the box ticked checks that a leftover tick has no effect there.
  struct Case {
    const char* Name;
    int Mode;
    bool Advanced;
    bool AdvancedShown, Program, From, Until;
    const char* Label;
  } cases[] = {
      {"sleep, advanced: no time field at all", 1, true, true, true, false, false, "from :"},
      {"sleep", 1, false, true, false, true, true, "from :"},
      {"pause, advanced", 2, true, true, true, false, false, "from :"},
      {"pause", 2, false, true, false, true, true, "from :"},
      {"shutdown, advanced ticked", 0, true, false, false, true, false, "at :"},
      {"close", 3, false, false, false, true, false, "at :"},
  };
  for (const Case& c : cases)
    for (bool start : {true, false}) {
      SCOPED_TRACE(::testing::Message() << c.Name << " from " << start);
      ShowAll({IDC_SD_ADVANCED, SD_PROGRAM, SD_FROM, SD_UNTIL}, start);
      // A text the rule never writes, so the label check cannot pass on a value left by the
      // previous case. The label is expected even in the advanced rows, where the control itself
      // is hidden.
      SetDlgItemTextA(dialog_, IDC_SD_FROM_LABEL, "x");
      Select(IDC_SD_MODE, c.Mode);
      Tick(IDC_SD_ADVANCED, c.Advanced);
      UpdateShutdownModeControls(dialog_);
      Expect({IDC_SD_ADVANCED}, c.AdvancedShown);
      Expect({SD_PROGRAM}, c.Program);
      Expect({SD_FROM}, c.From);
      Expect({SD_UNTIL}, c.Until);
      EXPECT_EQ(Text(IDC_SD_FROM_LABEL), c.Label);
    }
  // Without a chosen mode nothing changes.
  ShowAll({IDC_SD_ADVANCED, SD_PROGRAM, SD_FROM, SD_UNTIL}, true);
  // The "x" must survive this time, which shows that the rule leaves the label alone as well as
  // the visibility.
  SetDlgItemTextA(dialog_, IDC_SD_FROM_LABEL, "x");
  Select(IDC_SD_MODE, -1);
  UpdateShutdownModeControls(dialog_);
  Expect({IDC_SD_ADVANCED, SD_PROGRAM, SD_FROM, SD_UNTIL}, true);
  EXPECT_EQ(Text(IDC_SD_FROM_LABEL), "x");
}

}  // namespace
