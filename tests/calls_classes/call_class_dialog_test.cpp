// The class editor (dialog 181) and the new-name prompt (dialog 182), built from their
// templates in this process and worked through window messages.
#include "tests/calls_classes/class_fixture.h"

#include <shlobj.h>

#include "analysis/call_class_table.h"
#include "analysis/call_windows.h"
#include "resource.h"
#include "tests/support/dialog_controls.h"
#include "tests/support/modal_driver.h"

namespace {

using namespace CallFlags;

// Every flag set in this file starts from these two bits, so an expected value such as BASE |
// DURATION | MAX_FREQ also checks that a setup or an import left the two switches on.
constexpr uint32_t BASE = MEASUREMENTS_ON | CLASSIFY;
constexpr const char* NAME_PROMPT = "Enter new class name";

// The empty name of [class2] ends the list, so three sections make two classes. Pip fills all four
// bounds and Noc only "duration >", which lets the tests tell a loaded row from a leftover one.
// Some tests compare the file with this text byte for byte, so the line ends count.
const char* const TWO_CLASSES =
    "[class0]\r\nclass=Pip\r\nduration_>=1\r\nduration_<=5\r\nmax_frequency_>=40\r\nmax_frequency_<=50\r\n"
    "[class1]\r\nclass=Noc\r\nduration_>=5\r\n[class2]\r\nclass=\r\n";

// Runs the editor modeless: the test keeps control, and each message sent to the dialog has been
// handled when the call returns. Flags and class file must be in place before Open, since the
// dialog loads them while it is created. No message loop runs between the steps, so the periodic
// store happens when Tick sends it.
class ClassDialog : public ClassTest {
 protected:
  void SetUp() override {
    ClassTest::SetUp();
    // Must follow the base SetUp, which clears the settings and leaves no parameter bit on.
    // Duration and max frequency give the two parameter rows most tests count on.
    SetFlags(BASE | DURATION | MAX_FREQ);
  }
  void TearDown() override {
    // The dialog is owned by main_, which the base TearDown destroys. Destroying an owner takes
    // its owned windows along, so doing it in the other order would leave a dead handle here.
    if (dialog_) DestroyWindow(dialog_);
    ClassTest::TearDown();
  }
  void Open() {
    // WM_INITDIALOG is handled inside this call, so title, list and fields can be read as soon as
    // Open returns.
    dialog_ = CreateDialogParamA(gInstance, MAKEINTRESOURCEA(IDD_CALL_CLASSIFICATION), main_,
                                 CallClassificationDlgProc, 0);
    // A failed ASSERT leaves only Open; the calling test goes on with a null handle.
    ASSERT_NE(dialog_, nullptr);
  }
  HWND List() const { return GetDlgItem(dialog_, CLASS_DIALOG_LIST); }
  // Runs the dialog's timer work at a chosen moment, so a test can look at the list both before
  // and after the fields are stored.
  void Tick() const { SendMessageA(dialog_, WM_TIMER, CLASS_DIALOG_TIMER, 0); }
  void Type(int control, const char* text) const { SetDlgItemTextA(dialog_, control, text); }
  std::string Title() const {
    char text[512] = "";
    GetWindowTextA(dialog_, text, sizeof text);
    return text;
  }
  int Selected() const {
    // Starting from -1 makes the search include row 0. The result is -1 when no row is selected.
    return static_cast<int>(SendMessageA(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  }
  void Select(int row) const {
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED;
    item.state = 0;
    // Row -1 addresses all rows, so the old selection is cleared first and exactly one row ends up
    // selected. The editor takes up the change at its next tick.
    SendMessageA(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    item.state = LVIS_SELECTED;
    SendMessageA(List(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  }
  // The editor's fields: name, then "from" and "to" of each shown parameter.
  Texts Edits(int parameters) const {
    // The ids of the "from" and "to" fields run consecutively by row. Two parameters give five
    // texts: name, from 0, to 0, from 1, to 1.
    Texts texts{Text(dialog_, CLASS_DIALOG_NAME)};
    for (int i = 0; i < parameters; ++i) {
      texts.push_back(Text(dialog_, CLASS_DIALOG_FROM_FIRST + i));
      texts.push_back(Text(dialog_, CLASS_DIALOG_TO_FIRST + i));
    }
    return texts;
  }
  // Drops one file on the dialog as the shell would.
  void Drop(const std::string& path) const {
    // The block holds the header, the path and two zero bytes, one ending the path and one ending
    // the list of paths. GMEM_ZEROINIT supplies both zeros, so only the path itself is copied.
    const size_t size = sizeof(DROPFILES) + path.size() + 2;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    // A moveable block's handle is not an address; it has to be locked to be filled and unlocked
    // before it is handed over.
    auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
    // The offset from the start of the block to the first path, which here directly follows the
    // header.
    files->pFiles = sizeof(DROPFILES);
    files->pt = POINT{10, 10};
    files->fNC = FALSE;
    files->fWide = FALSE;
    std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), path.c_str(), path.size());
    GlobalUnlock(memory);
    // By the shell's convention the receiver of WM_DROPFILES frees the block with DragFinish, so
    // it is not freed here.
    SendMessageA(dialog_, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  }
  // The dialog's bottom must lie 7 pixels above the bottom of the first unused row's "to".
  void ExpectShortenedBelowRow(int parameters) const {
    RECT window, to;
    GetWindowRect(dialog_, &window);
    // Rows count from 0, so with 2 parameters shown this is row 2, the first hidden one. A hidden
    // control still has a rectangle to measure. The argument must be below CLASS_DIALOG_ROWS for
    // such a row to exist.
    GetWindowRect(GetDlgItem(dialog_, CLASS_DIALOG_TO_FIRST + parameters), &to);
    EXPECT_EQ(window.bottom, to.bottom - 7);
    // Goes through all rows, not just the used ones, so a control left visible below the new
    // bottom edge is caught too.
    for (int i = 0; i < CLASS_DIALOG_ROWS; ++i) {
      for (int first : {CLASS_DIALOG_FROM_FIRST, CLASS_DIALOG_TO_FIRST, CLASS_DIALOG_LABEL_FIRST,
                        CLASS_DIALOG_LESS_FIRST, CLASS_DIALOG_LESS_EQUAL_FIRST})
        EXPECT_EQ(Shown(dialog_, first + i), i < parameters) << "control " << first + i;
    }
  }

  HWND dialog_ = nullptr;
};

TEST_F(ClassDialog, SetUpShowsTheFileTitleRowsAndTheFirstClass) {
  WriteFile("classes.cli", TWO_CLASSES);
  Open();
  EXPECT_EQ(Title(), "Call Classification Settings - classes.cli");
  EXPECT_EQ(ListRowCount(List()), 2);
  EXPECT_EQ(GetClassDialogParameterCount(), 2);
  EXPECT_EQ(Text(dialog_, CLASS_DIALOG_LABEL_FIRST), "duration");
  EXPECT_EQ(Text(dialog_, CLASS_DIALOG_LABEL_FIRST + 1), "max frequency");
  EXPECT_EQ(Edits(2), (Texts{"Pip", "1", "5", "40", "50"}));
  EXPECT_EQ(Selected(), 0);
  ExpectShortenedBelowRow(2);
}

TEST_F(ClassDialog, DroppedClassFileIsSetUpAndOtherFilesAreIgnored) {
  WriteFile("classes.cli", TWO_CLASSES);
  Open();
  // Interval, duration, min and max frequency each with its position twin: 6 rows.
  SetFlags(BASE | INTERVAL | DURATION | MIN_FREQ | MAX_FREQ | POSITIONS);
  // The new flags leave the open dialog as it is until a file is set up again. The upper-case
  // extension checks that the drop accepts .CLI as well as .cli.
  WriteFile("other.CLI", "[class0]\r\nclass=Eser\r\nt_max_frequency_<=3\r\n[class1]\r\nclass=\r\n");
  WriteFile("notes.txt", "[class0]\r\nclass=Wrong\r\n");
  // The text file holds a valid class, so it can only be turned down for its name.
  Drop(Path("notes.txt"));
  EXPECT_EQ(Title(), "Call Classification Settings - classes.cli");
  EXPECT_EQ(ListRowCount(List()), 2);
  Drop(Path("other.CLI"));
  EXPECT_STREQ(gCallSettings.ClassSettingsFile, Path("other.CLI").c_str());
  EXPECT_EQ(Title(), "Call Classification Settings - other.CLI");
  ASSERT_EQ(ListRowCount(List()), 1);
  EXPECT_EQ(GetClassDialogParameterCount(), 6);
  EXPECT_EQ(Text(dialog_, CLASS_DIALOG_LABEL_FIRST + 5), "t max frequency");
  // "t max frequency" is row 5, so its "to" is text 1 + 5 * 2 + 1 = 12, the last of the 13.
  EXPECT_EQ(Edits(6), (Texts{"Eser", "", "", "", "", "", "", "", "", "", "", "", "3"}));
  // Going from 2 rows to 6 also checks that a dialog shortened once can grow again.
  ExpectShortenedBelowRow(6);
}

TEST_F(ClassDialog, EmptyFileGetsTheClassNewWhichTheTickKeeps) {
  // Only the path is set and no file is written, so there is no class to load.
  UseClassFile("empty.cli");
  Open();
  ASSERT_EQ(ListRowCount(List()), 1);
  EXPECT_EQ(ListRowCells(List(), 0)[0], "new");
  EXPECT_EQ(Text(dialog_, CLASS_DIALOG_NAME), "new");
  // The tick copies the fields into the current row. Had "new" been put in the list but not in the
  // name field, this would blank the row's name.
  Tick();
  EXPECT_EQ(ListRowCells(List(), 0)[0], "new");
}

TEST_F(ClassDialog, ImportOfAFileWithoutSettingsLeavesOnlyNew) {
  WriteFile("classes.cli", TWO_CLASSES);
  Open();
  // The 1 asks for the file's settings too. TWO_CLASSES has no [settings] section, so the import
  // takes neither settings nor classes, and the columns come from the unchanged flags.
  SetUpCallClassDialog(dialog_, 1);  // what "Import..." runs after the file choice
  EXPECT_EQ(Flags(), BASE | DURATION | MAX_FREQ);
  ASSERT_EQ(ListRowCount(List()), 1);
  EXPECT_EQ(ListRowCells(List(), 0), (Texts{"new", "", "", "", ""}));
  EXPECT_EQ(ReadListColumnTitles(List()),
            (Texts{"class", "duration >", "duration <", "max frequency >", "max frequency <"}));
}

TEST_F(ClassDialog, TickStoresTrimmedNumberBoundsAndFollowsTheSelection) {
  WriteFile("classes.cli", TWO_CLASSES);
  Open();
  Type(CLASS_DIALOG_NAME, " Pip 45 ");
  Type(CLASS_DIALOG_FROM_FIRST, "  45.5 ");
  Type(CLASS_DIALOG_TO_FIRST, "abc");
  Type(CLASS_DIALOG_FROM_FIRST + 1, "1/2");
  Type(CLASS_DIALOG_TO_FIRST + 1, "");
  Tick();
  // The name keeps its outer spaces while the bounds lose theirs. "abc" is stored as empty, but
  // "1/2" is kept as typed.
  EXPECT_EQ(ListRowCells(List(), 0), (Texts{" Pip 45 ", "45.5", "", "1/2", ""}));
  // A row selected in the list: the edits go to the old row, then the new one is shown.
  Type(CLASS_DIALOG_TO_FIRST, "7,5");
  // Row 0 stays current until the tick, which first stores the fields there and then loads row 1.
  // In the reverse order the typed "7,5" would be lost.
  Select(1);
  Tick();
  EXPECT_EQ(ListRowCells(List(), 0), (Texts{" Pip 45 ", "45.5", "7,5", "1/2", ""}));
  EXPECT_EQ(GetClassDialogCurrentRow(), 1);
  EXPECT_EQ(Edits(2), (Texts{"Noc", "5", "", "", ""}));
}

TEST_F(ClassDialog, DoubleClickedRowBecomesCurrent) {
  WriteFile("classes.cli", TWO_CLASSES);
  Open();
  NMITEMACTIVATE click{};
  click.hdr.hwndFrom = List();
  click.hdr.idFrom = CLASS_DIALOG_LIST;
  click.hdr.code = NM_DBLCLK;
  click.iItem = 1;
  // The double click is sent as the list would report it. No tick follows, so the handler itself
  // has to load the row into the fields.
  SendMessageA(dialog_, WM_NOTIFY, CLASS_DIALOG_LIST, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(GetClassDialogCurrentRow(), 1);
  EXPECT_EQ(Edits(2), (Texts{"Noc", "5", "", "", ""}));
  // A double click on the empty part of a list reports row -1, which must not become the current
  // row.
  click.iItem = -1;  // on no row
  SendMessageA(dialog_, WM_NOTIFY, CLASS_DIALOG_LIST, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(GetClassDialogCurrentRow(), 1);
}

TEST_F(ClassDialog, NextAndPreviousStoreAndWrapAround) {
  WriteFile("classes.cli",
            "[class0]\r\nclass=A\r\n[class1]\r\nclass=B\r\n[class2]\r\nclass=C\r\n[class3]\r\nclass=\r\n");
  Open();
  // No tick comes between typing and pressing, so the button has to store the field before it
  // moves.
  Type(CLASS_DIALOG_FROM_FIRST, "3");
  Press(dialog_, CLASS_DIALOG_PREVIOUS);
  EXPECT_EQ(ListRowCells(List(), 0)[1], "3");
  // The empty name ends the list at three rows, 0 to 2. Previous from row 0 wraps to 2, and Next
  // from 2 wraps back to 0.
  EXPECT_EQ(GetClassDialogCurrentRow(), 2);
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(Text(dialog_, CLASS_DIALOG_NAME), "C");
  Press(dialog_, CLASS_DIALOG_NEXT);
  EXPECT_EQ(GetClassDialogCurrentRow(), 0);
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(Text(dialog_, CLASS_DIALOG_NAME), "A");
  Press(dialog_, CLASS_DIALOG_NEXT);
  EXPECT_EQ(Text(dialog_, CLASS_DIALOG_NAME), "B");
}

TEST_F(ClassDialog, DeleteStepsBackAtTheEndAndClearsTheBoundsWhenNoneIsLeft) {
  WriteFile("classes.cli", TWO_CLASSES);
  Open();
  // Moves to row 1, the last one, so the delete leaves no row at that index and the editor must
  // step back to row 0 and load it.
  Press(dialog_, CLASS_DIALOG_NEXT);
  Press(dialog_, CLASS_DIALOG_DELETE);
  ASSERT_EQ(ListRowCount(List()), 1);
  EXPECT_EQ(GetClassDialogCurrentRow(), 0);
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(Edits(2), (Texts{"Pip", "1", "5", "40", "50"}));
  Press(dialog_, CLASS_DIALOG_DELETE);
  EXPECT_EQ(ListRowCount(List()), 0);
  // With no row left the bounds are emptied but the name field keeps its last text.
  EXPECT_EQ(Edits(2), (Texts{"Pip", "", "", "", ""}));
  Press(dialog_, CLASS_DIALOG_NEXT);  // nothing to move to
  EXPECT_EQ(ListRowCount(List()), 0);
}

TEST_F(ClassDialog, ResetEmptiesTheBoundsThatTheNextTickStores) {
  WriteFile("classes.cli", TWO_CLASSES);
  Open();
  Press(dialog_, CLASS_DIALOG_RESET);
  EXPECT_EQ(Edits(2), (Texts{"Pip", "", "", "", ""}));
  // Reset touches only the fields; the row keeps its bounds until a tick stores the empty ones
  // over them.
  EXPECT_EQ(ListRowCells(List(), 0), (Texts{"Pip", "1", "5", "40", "50"}));
  Tick();
  EXPECT_EQ(ListRowCells(List(), 0), (Texts{"Pip", "", "", "", ""}));
}

TEST_F(ClassDialog, NewAsksForANameAndInsertsBehindTheCurrentRow) {
  WriteFile("classes.cli", TWO_CLASSES);
  Open();
  Type(CLASS_DIALOG_FROM_FIRST, "2");  // stored before the prompt
  std::string proposal;
  {
    // The driver must exist before the button is pressed, because Press does not return until the
    // prompt is closed. The callback reads the proposal, which is gone once the prompt has closed.
    ModalDriver driver(NAME_PROMPT, IDOK, [&proposal](HWND prompt) {
      proposal = Text(prompt, CLASS_NAME_PROMPT_EDIT);
      SetDlgItemTextA(prompt, CLASS_NAME_PROMPT_EDIT, "Myotis");
    });
    Press(dialog_, CLASS_DIALOG_NEW);
    EXPECT_TRUE(driver.Shown());
    EXPECT_EQ(driver.Trouble(), "");
  }
  EXPECT_EQ(proposal, "new");
  ASSERT_EQ(ListRowCount(List()), 3);
  EXPECT_EQ(ListRowCells(List(), 0), (Texts{"Pip", "2", "5", "40", "50"}));
  // The current row was 0, so the new class goes in at 1 and Noc moves to 2.
  EXPECT_EQ(ListRowCells(List(), 1), (Texts{"Myotis", "", "", "", ""}));
  EXPECT_EQ(ListRowCells(List(), 2)[0], "Noc");
  EXPECT_EQ(GetClassDialogCurrentRow(), 1);
  EXPECT_EQ(Edits(2), (Texts{"Myotis", "", "", "", ""}));
  // The new row is current without being selected: the editor's row and the list's selection are
  // separate states.
  EXPECT_EQ(Selected(), -1);

  // Cancel changes nothing.
  {
    // The typed "X" must be dropped with the prompt, leaving row count and current row as they
    // were.
    ModalDriver driver(NAME_PROMPT, IDCANCEL, [](HWND prompt) { SetDlgItemTextA(prompt, CLASS_NAME_PROMPT_EDIT, "X"); });
    Press(dialog_, CLASS_DIALOG_NEW);
    EXPECT_TRUE(driver.Shown());
  }
  EXPECT_EQ(ListRowCount(List()), 3);
  EXPECT_EQ(GetClassDialogCurrentRow(), 1);
}

TEST_F(ClassDialog, NameFieldTakesThirtyTypedCharactersAndReturnsTwentyNine) {
  // Goes in as the proposed name and comes back as the result through the same buffer, whose
  // address is the dialog's init parameter.
  char area[CLASS_NAME_AREA_SIZE] = "new";
  int typed = 0;
  {
    ModalDriver driver(NAME_PROMPT, IDOK, [&typed](HWND prompt) {
      HWND edit = GetDlgItem(prompt, CLASS_NAME_PROMPT_EDIT);
      // Cleared first, or the three letters of "new" would use up part of the length limit.
      SetWindowTextA(edit, "");
      // An edit control's text limit applies to typed characters, not to text set by a call, so
      // the 36 characters are sent one by one.
      for (char c : std::string("abcdefghijklmnopqrstuvwxyz0123456789")) SendMessageA(edit, WM_CHAR, c, 0);
      typed = GetWindowTextLengthA(edit);
    });
    EXPECT_EQ(DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_CLASS_NAME), main_, ClassNameDlgProc,
                              reinterpret_cast<LPARAM>(area)),
              1);
    EXPECT_EQ(driver.Trouble(), "");
  }
  EXPECT_EQ(typed, 30);
  // The field takes 26 letters and "0123", 30 in all; the copy handed back holds 29, so the final
  // "3" is missing.
  EXPECT_STREQ(area, "abcdefghijklmnopqrstuvwxyz012");
  {
    ModalDriver driver(NAME_PROMPT, IDCANCEL, [](HWND prompt) { SetDlgItemTextA(prompt, CLASS_NAME_PROMPT_EDIT, "B"); });
    EXPECT_EQ(DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_CLASS_NAME), main_, ClassNameDlgProc,
                              reinterpret_cast<LPARAM>(area)),
              0);
  }
  // Cancel returns 0 and must leave the caller's buffer alone, so the first name is still there
  // and not "B".
  EXPECT_STREQ(area, "abcdefghijklmnopqrstuvwxyz012");
}

TEST_F(ClassDialog, OkStoresAndWritesTheFileAndCancelWritesNothing) {
  WriteFile("classes.cli", TWO_CLASSES);
  Open();
  Type(CLASS_DIALOG_TO_FIRST + 1, "55");
  Press(dialog_, IDCANCEL);
  EXPECT_EQ(FileBytes(Path("classes.cli")), TWO_CLASSES);
  // dialog_ holds a single handle, so the first window has to go before Open stores the second.
  DestroyWindow(dialog_);

  Open();
  Type(CLASS_DIALOG_TO_FIRST + 1, "55");
  // The "55" was typed without a tick, so OK must store the fields before it writes the file.
  Press(dialog_, IDOK);
  const IniDocument file = ReadBack("classes.cli");
  EXPECT_EQ(RawIniValue(file, "class0", "max_frequency_<"), "55");
  EXPECT_EQ(RawIniValue(file, "class1", "class"), "Noc");
  // The writer ends the list with an empty name again, which the reader needs to find the end.
  EXPECT_EQ(RawIniValue(file, "class2", "class"), "");
  EXPECT_EQ(RawIniValue(file, "settings", "flags"), std::to_string(gCallSettings.Flags));
}

TEST_F(ClassDialog, ModalRunEndsWithTheButtonsResult) {
  WriteFile("classes.cli", TWO_CLASSES);
  {
    // Run modally, the call blocks until a button ends it, so the driver has to be waiting
    // beforehand. dialog_ stays null and TearDown has nothing to destroy.
    ModalDriver driver("Call Classification Settings - classes.cli", IDCANCEL);
    EXPECT_EQ(DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_CALL_CLASSIFICATION), main_,
                              CallClassificationDlgProc, 0),
              0);
    EXPECT_EQ(driver.Trouble(), "");
  }
  EXPECT_EQ(FileBytes(Path("classes.cli")), TWO_CLASSES);
  {
    ModalDriver driver("Call Classification Settings - classes.cli", IDOK);
    EXPECT_EQ(DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_CALL_CLASSIFICATION), main_,
                              CallClassificationDlgProc, 0),
              1);
  }
  // The original text has no [settings], so this key can only come from the write on OK. The 2 is
  // the value set by the fixture.
  EXPECT_EQ(RawIniValue(ReadBack("classes.cli"), "settings", "slopecalcdistance"), "2");
}

// The common file dialogs of this thread, answered as a user typing a path would.
void TypeFileName(HWND chooser, const std::string& path) {
  HWND box = GetDlgItem(chooser, 1148);           // the file name box
  if (!box) box = GetDlgItem(chooser, 1152);      // the same in the old-style dialog
  // A full path makes the choice independent of the folder the chooser opens in.
  SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
}
// Twenty seconds, given to the drivers of the system's file dialogs in place of the default used
// for the program's own dialogs.
constexpr DWORD CHOOSER_PATIENCE_MS = 20000;

TEST_F(ClassDialog, OpenSetsUpTheChosenFileAndCancelledChoiceKeepsTheDialog) {
  WriteFile("classes.cli", TWO_CLASSES);
  WriteFile("bats.cli", "[class0]\r\nclass=Eptesicus\r\nduration_>=8\r\n[class1]\r\nclass=\r\n");
  Open();
  {
    ModalDriver driver("Open", IDCANCEL, {}, CHOOSER_PATIENCE_MS);
    Press(dialog_, CLASS_DIALOG_OPEN);
    EXPECT_TRUE(driver.Shown()) << driver.Trouble();
  }
  EXPECT_EQ(Title(), "Call Classification Settings - classes.cli");
  EXPECT_EQ(ListRowCount(List()), 2);
  // Captured by reference in the callback, so it must outlive the driver in the block below.
  const std::string chosen = Path("bats.cli");
  {
    ModalDriver driver("Open", IDOK, [&chosen](HWND chooser) { TypeFileName(chooser, chosen); }, CHOOSER_PATIENCE_MS);
    Press(dialog_, CLASS_DIALOG_OPEN);
    EXPECT_TRUE(driver.Shown()) << driver.Trouble();
  }
  EXPECT_STREQ(gCallSettings.ClassSettingsFile, chosen.c_str());
  EXPECT_EQ(Title(), "Call Classification Settings - bats.cli");
  ASSERT_EQ(ListRowCount(List()), 1);
  EXPECT_EQ(Edits(2), (Texts{"Eptesicus", "8", "", "", ""}));
}

TEST_F(ClassDialog, SaveAsWritesTheListUnderTheChosenName) {
  WriteFile("classes.cli", TWO_CLASSES);
  Open();
  const std::string chosen = Path("saved.cli");
  {
    ModalDriver driver("Save As", IDOK, [&chosen](HWND chooser) { TypeFileName(chooser, chosen); },
                       CHOOSER_PATIENCE_MS);
    Press(dialog_, CLASS_DIALOG_SAVE_AS);
    EXPECT_TRUE(driver.Shown()) << driver.Trouble();
  }
  EXPECT_STREQ(gCallSettings.ClassSettingsFile, chosen.c_str());
  EXPECT_EQ(Title(), "Call Classification Settings - saved.cli");
  const IniDocument file = ReadBack("saved.cli");
  EXPECT_EQ(RawIniValue(file, "class0", "class"), "Pip");
  EXPECT_EQ(RawIniValue(file, "class0", "duration_>"), "1");
  EXPECT_EQ(RawIniValue(file, "class1", "class"), "Noc");
  EXPECT_EQ(RawIniValue(file, "class2", "class"), "");
  // Saving under another name must leave the file that was opened as it was.
  EXPECT_EQ(FileBytes(Path("classes.cli")), TWO_CLASSES);
}

TEST_F(ClassDialog, ImportTakesTheChosenFilesSettingsAndClasses) {
  WriteFile("classes.cli", TWO_CLASSES);
  WriteFile("full.cli", "[settings]\r\nflags=" + std::to_string(DURATION | MIN_SLOPE | ENERGY) +
                            "\r\ngrouptime=0.750000\r\n[class0]\r\nclass=Rhino\r\nmin_slope_<=-3\r\n[class1]\r\nclass=\r\n");
  Open();
  const std::string chosen = Path("full.cli");
  {
    ModalDriver driver("Open", IDOK, [&chosen](HWND chooser) { TypeFileName(chooser, chosen); }, CHOOSER_PATIENCE_MS);
    Press(dialog_, CLASS_DIALOG_IMPORT);
    EXPECT_TRUE(driver.Shown()) << driver.Trouble();
  }
  // The file's duration and min slope are added to the present flags, max frequency stays although
  // the file lacks it, and energy is not taken over. That makes three parameters.
  EXPECT_EQ(Flags(), BASE | DURATION | MAX_FREQ | MIN_SLOPE);
  EXPECT_FLOAT_EQ(gCallSettings.GroupTime, 0.75f);
  EXPECT_EQ(Title(), "Call Classification Settings - full.cli");
  EXPECT_EQ(GetClassDialogParameterCount(), 3);
  EXPECT_EQ(Text(dialog_, CLASS_DIALOG_LABEL_FIRST + 2), "min slope");
  ASSERT_EQ(ListRowCount(List()), 1);
  // Min slope is row 2, so its "to" is text 1 + 2 * 2 + 1 = 6, the last of seven.
  EXPECT_EQ(Edits(3), (Texts{"Rhino", "", "", "", "", "", "-3"}));
  ExpectShortenedBelowRow(3);
}

}  // namespace
