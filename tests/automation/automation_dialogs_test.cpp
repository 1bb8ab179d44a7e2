// The "Control Output settings" (150), "Create labels from digital input events" (169) and
// "Delay settings" (148) dialogs, each run modally from its template with the program's own
// resources and driven with messages; and dialog 150 opened by the Configuration dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "engine/control_output.h"
#include "field/field_windows.h"
#include "resources/configuration_ids.h"
#include "resources/ctrl_out_playlist_shutdown_ids.h"
#include "resources/di_labels_ids.h"
#include "resources/resource.h"
#include "settings/block_defaults.h"
#include "settings/configuration.h"
#include "settings/defaults.h"
#include "settings/device_list.h"
#include "settings/settings_blocks.h"
#include "tests/support/dialog_controls.h"
#include "tests/support/scripted_dialog.h"
#include "ui/configuration_dialog.h"
#include "ui/defaults_windows.h"

namespace {

// ---- Driving a dialog ------------------------------------------------------------------

// A click on a radio button of a group.
void Pick(HWND dialog, int control, int other) {
  // Both marks are set before the press goes out, so a handler that reads the buttons already sees
  // the new pair: the chosen one on, the other off.
  CheckDlgButton(dialog, control, BST_CHECKED);
  CheckDlgButton(dialog, other, BST_UNCHECKED);
  Press(dialog, control);
}
// The position in this list is the action's value: the tests index it with Case.Action and compare
// the combo box selection with the action constants, so the order must follow those constants.
const std::vector<std::string> kActionNames = {"none", "run .exe", "DDE XTYP_POKE",
                                               "DDE XTYP_EXECUTE", "Play soundfile"};

// ---- Control Output settings -------------------------------------------------------------

class ControlOutputDialog : public ::testing::Test {
 protected:
  // The dialog works on program-wide settings, so they are saved before the reset below overwrites
  // them. The values set afterwards differ from those the Default button is expected to give
  // (action none, no flags, empty texts, "Dev1/port0"), so a reset can be told from settings that
  // were merely left alone.
  void SetUp() override {
    savedSettings_ = gCtrlOutSettings;
    savedNiDaqmx_ = gNiDaqmxSettings;
    // A heap copy owned by the fixture; TearDown writes it back to gConfig and then deletes it.
    savedConfig_ = new Configuration(gConfig);
    ResetControlOutputSettings();
    gCtrlOutSettings.action = DDE_POKE;
    gCtrlOutSettings.flags = CtrlOutFlags::NIDAQMX_DO | CtrlOutFlags::TRIGGER_STATE |
                             CtrlOutFlags::APPEND_CHANNEL | CtrlOutFlags::ACTIVE_LOW;
    // The format puts "1" at the end, so the stored text is "lamp;main;on;1", which the fill test
    // expects to read back.
    std::snprintf(gCtrlOutSettings.start, sizeof gCtrlOutSettings.start, "lamp;main;on;%s", "1");
    std::snprintf(gCtrlOutSettings.end, sizeof gCtrlOutSettings.end, "lamp;main;off;0");
    // Entry 0 of the channel list is "any channel", so mode 3 selects "mic3".
    gCtrlOutSettings.wlzhtrgmode = 3;
    std::snprintf(gNiDaqmxSettings.DoLines, sizeof gNiDaqmxSettings.DoLines, "Dev2/port1");
    // These names become entries 1 and up of the trigger output list: c = 0 gives "mic1", and the
    // last channel gives "mic8". The 16 counts the terminating zero as well.
    for (int c = 0; c < CHANNEL_COUNT; ++c) std::snprintf(gConfig.Name[c], 16, "mic%d", c + 1);
  }
  void TearDown() override {
    gCtrlOutSettings = savedSettings_;
    gNiDaqmxSettings = savedNiDaqmx_;
    gConfig = *savedConfig_;
    delete savedConfig_;
  }
  // The call comes back only when the dialog has ended, so every script has to finish with a press
  // of OK or Cancel. Checks on what was stored follow the call; checks on the controls belong
  // inside the script, while the window exists.
  INT_PTR RunDialog(std::function<void(HWND)> script) {
    return RunScripted(IDD_CONTROL_OUTPUT, ControlOutputSettingsDlgProc, std::move(script));
  }

  CtrlOutSettings savedSettings_{};
  NiDaqmxSettings savedNiDaqmx_{};
  Configuration* savedConfig_ = nullptr;
};

// Runs the dialog twice on different stored flags, so that the boxes, the radio pair and the
// enabling of the line field are seen in both states. Both runs end with Cancel and leave the
// settings as set here.
TEST_F(ControlOutputDialog, FillsFromTheLiveSettings) {
  RunDialog([](HWND dialog) {
    EXPECT_EQ(Caption(dialog), "Control Output settings");
    EXPECT_EQ(Text(dialog, IDC_CO_DO_LINES), "Dev2/port1");
    EXPECT_EQ(Entries(dialog, IDC_CO_ACTION), kActionNames);
    EXPECT_EQ(Selected(dialog, IDC_CO_ACTION), DDE_POKE);
    EXPECT_EQ(Entries(dialog, IDC_CO_TRIGGER_OUT),
              (std::vector<std::string>{"any channel", "mic1", "mic2", "mic3", "mic4", "mic5",
                                        "mic6", "mic7", "mic8"}));
    // The selection is filled from wlzhtrgmode even though the list itself is hidden, as checked
    // further down.
    EXPECT_EQ(Selected(dialog, IDC_CO_TRIGGER_OUT), 3);
    EXPECT_EQ(Text(dialog, IDC_CO_START_LABEL), "lamp;main;on;1");
    EXPECT_EQ(Text(dialog, IDC_CO_END_LABEL), "lamp;main;off;0");
    EXPECT_TRUE(Checked(dialog, IDC_CO_NIDAQMX_DO));
    EXPECT_TRUE(Checked(dialog, IDC_CO_TRIGGER_STATE));
    EXPECT_FALSE(Checked(dialog, IDC_CO_FILE_STATE));
    EXPECT_FALSE(Checked(dialog, IDC_CO_APPEND_FILE_NAME));
    EXPECT_TRUE(Checked(dialog, IDC_CO_APPEND_CHANNEL));
    EXPECT_TRUE(Checked(dialog, IDC_CO_ACTIVE_LOW));
    EXPECT_FALSE(Checked(dialog, IDC_CO_ANY_TRIGGER));
    // The maker's trigger output is not driven: its list, label and box stay hidden.
    EXPECT_TRUE(Shown(dialog, IDC_CO_NIDAQMX_DO));
    EXPECT_FALSE(Shown(dialog, IDC_CO_TRIGGER_OUT));
    EXPECT_FALSE(Shown(dialog, IDC_CO_TRIGGER_OUT_LABEL));
    EXPECT_FALSE(Shown(dialog, IDC_CO_ANY_TRIGGER));
    EXPECT_FALSE(Shown(dialog, IDC_CO_TIME_PROGRAM_EDIT));
    EXPECT_TRUE(Enabled(dialog, IDC_CO_DO_LINES));
    Press(dialog, IDCANCEL);
  });
  // A file saving state shows in the other radio button.
  gCtrlOutSettings.flags = 0;
  RunDialog([](HWND dialog) {
    EXPECT_FALSE(Checked(dialog, IDC_CO_TRIGGER_STATE));
    EXPECT_TRUE(Checked(dialog, IDC_CO_FILE_STATE));
    EXPECT_FALSE(Checked(dialog, IDC_CO_NIDAQMX_DO));
    EXPECT_FALSE(Enabled(dialog, IDC_CO_DO_LINES));
    Press(dialog, IDCANCEL);
  });
}

// Each action is checked on two paths that must agree: as the stored action when the dialog fills,
// and as a choice in the open dialog. A control that only one path shows or hides fails here.
TEST_F(ControlOutputDialog, ShowsTheControlsOfEachAction) {
  struct Case {
    int Action;
    bool Texts, FileButtons, DdeHints, AppendBoxes;
  };
  // The rows must stand in the order of the action values, because the loop finds its second
  // action with cases[4 - c.Action]. CTRL_OUT_NONE is thus followed by PLAY_SOUND and RUN_EXE by
  // DDE_EXECUTE, while DDE_POKE in the middle is paired with itself.
  const Case cases[] = {
      {CTRL_OUT_NONE, false, false, false, false}, {RUN_EXE, true, true, false, true},
      {DDE_POKE, true, false, true, true},         {DDE_EXECUTE, true, false, true, true},
      {PLAY_SOUND, true, true, false, false},
  };
  // Compares the four groups of controls with one row. The id streamed after each check tells
  // which control of a group failed, and the trace adds the action's name.
  auto expectShown = [](HWND dialog, const Case& c) {
    SCOPED_TRACE(kActionNames[c.Action]);
    for (int id : {IDC_CO_START_LABEL, IDC_CO_END_LABEL}) EXPECT_EQ(Shown(dialog, id), c.Texts) << id;
    for (int id : {IDC_CO_START_FILE, IDC_CO_END_FILE}) EXPECT_EQ(Shown(dialog, id), c.FileButtons) << id;
    for (int id : {IDC_CO_START_DDE_HINT, IDC_CO_END_DDE_HINT})
      EXPECT_EQ(Shown(dialog, id), c.DdeHints) << id;
    for (int id : {IDC_CO_APPEND_FILE_NAME, IDC_CO_APPEND_CHANNEL})
      EXPECT_EQ(Shown(dialog, id), c.AppendBoxes) << id;
  };
  // As stored when the dialog opens, and as chosen in the list (from the opposite end).
  for (const Case& c : cases) {
    // Set before the dialog is created, since this half of the check is about the initial fill.
    gCtrlOutSettings.action = c.Action;
    RunDialog([&](HWND dialog) {
      expectShown(dialog, c);
      const Case& other = cases[4 - c.Action];
      Choose(dialog, IDC_CO_ACTION, other.Action);
      expectShown(dialog, other);
      Press(dialog, IDCANCEL);
    });
  }
}

// Changes the controls, presses OK and reads the live settings, then opens the dialog a second
// time to see that the stored values also come back into the controls.
TEST_F(ControlOutputDialog, OkStoresEveryField) {
  gCtrlOutSettings.wlzhtrgmode = 12;  // no channel entry: shown and stored as 1
  // Longer than the end text can hold: of the 3000 characters, 2047 are expected in the settings
  // and again in the reopened dialog.
  const std::string longText(3000, 'x');
  RunDialog([&](HWND dialog) {
    EXPECT_EQ(Selected(dialog, IDC_CO_TRIGGER_OUT), 1);
    // The blanks on both sides are there to be trimmed; the one inside the start text below has to
    // survive.
    Type(dialog, IDC_CO_DO_LINES, "  Dev3/port2/line0:7 ");
    Choose(dialog, IDC_CO_ACTION, RUN_EXE);
    Type(dialog, IDC_CO_START_LABEL, "\"C:\\tools\\lamp.exe\" on");
    Type(dialog, IDC_CO_END_LABEL, longText);
    // The two radio buttons stand for a single flag: choosing the file state means that
    // TRIGGER_STATE is missing from the stored flags.
    Pick(dialog, IDC_CO_FILE_STATE, IDC_CO_TRIGGER_STATE);
    Click(dialog, IDC_CO_APPEND_FILE_NAME);  // on
    Click(dialog, IDC_CO_APPEND_CHANNEL);    // off
    Click(dialog, IDC_CO_ACTIVE_LOW);        // off
    Press(dialog, IDOK);
  });
  EXPECT_STREQ(gNiDaqmxSettings.DoLines, "Dev3/port2/line0:7");
  EXPECT_EQ(gCtrlOutSettings.action, RUN_EXE);
  // SetUp gave NIDAQMX_DO, TRIGGER_STATE, APPEND_CHANNEL and ACTIVE_LOW. The radio button removes
  // TRIGGER_STATE, two clicks remove APPEND_CHANNEL and ACTIVE_LOW, one adds APPEND_FILE_NAME, and
  // the untouched NIDAQMX_DO stays.
  EXPECT_EQ(gCtrlOutSettings.flags, CtrlOutFlags::NIDAQMX_DO | CtrlOutFlags::APPEND_FILE_NAME);
  EXPECT_EQ(gCtrlOutSettings.wlzhtrgmode, 1);
  EXPECT_STREQ(gCtrlOutSettings.start, "\"C:\\tools\\lamp.exe\" on");
  EXPECT_EQ(std::string(gCtrlOutSettings.end), std::string(2047, 'x'));
  // Reopened, the dialog shows what was stored.
  RunDialog([&](HWND dialog) {
    EXPECT_EQ(Text(dialog, IDC_CO_DO_LINES), "Dev3/port2/line0:7");
    EXPECT_TRUE(Checked(dialog, IDC_CO_FILE_STATE));
    EXPECT_TRUE(Checked(dialog, IDC_CO_APPEND_FILE_NAME));
    EXPECT_EQ(Text(dialog, IDC_CO_END_LABEL).size(), 2047u);
    Press(dialog, IDCANCEL);
  });
}

// Touches a text, a list, a box and the line field, so that a control stored before OK would show.
// The "any trigger" box is left out because it stores on its click, which has its own test.
TEST_F(ControlOutputDialog, CancelStoresNothing) {
  const CtrlOutSettings before = gCtrlOutSettings;
  EXPECT_EQ(RunDialog([](HWND dialog) {
              Type(dialog, IDC_CO_DO_LINES, "Dev9/port9");
              Choose(dialog, IDC_CO_ACTION, PLAY_SOUND);
              Type(dialog, IDC_CO_START_LABEL, "C:\\a.wav");
              Click(dialog, IDC_CO_NIDAQMX_DO);
              // The list is hidden in this state, but a hidden control still takes messages, so
              // the choice is made and must be dropped like the others.
              Choose(dialog, IDC_CO_TRIGGER_OUT, 7);
              Press(dialog, IDCANCEL);
            }),
            0);
  // A comparison of the whole block, so a change in a field that has no check of its own is
  // noticed too.
  EXPECT_EQ(std::memcmp(&gCtrlOutSettings, &before, sizeof before), 0);
  EXPECT_STREQ(gNiDaqmxSettings.DoLines, "Dev2/port1");
}

// The Default button acts on the settings first and then fills the controls from them, so the text
// typed before it is lost and the Cancel that follows has nothing to undo.
TEST_F(ControlOutputDialog, DefaultResetsTheLiveSettingsAndRefills) {
  // Any value but zero would do: it shows that the reset also clears the output state, which the
  // dialog has no control for.
  gControlOutputState = 5;
  RunDialog([](HWND dialog) {
    Type(dialog, IDC_CO_START_LABEL, "typed, then dropped");
    Press(dialog, IDC_CO_DEFAULT);
    EXPECT_EQ(Text(dialog, IDC_CO_DO_LINES), "Dev1/port0");
    EXPECT_EQ(Selected(dialog, IDC_CO_ACTION), CTRL_OUT_NONE);
    EXPECT_EQ(Text(dialog, IDC_CO_START_LABEL), "");
    EXPECT_EQ(Text(dialog, IDC_CO_END_LABEL), "");
    EXPECT_TRUE(Checked(dialog, IDC_CO_FILE_STATE));
    EXPECT_FALSE(Checked(dialog, IDC_CO_NIDAQMX_DO));
    EXPECT_FALSE(Enabled(dialog, IDC_CO_DO_LINES));
    EXPECT_FALSE(Shown(dialog, IDC_CO_START_LABEL)) << "action none hides the texts";
    EXPECT_EQ(Selected(dialog, IDC_CO_TRIGGER_OUT), 0);
    Press(dialog, IDCANCEL);
  });
  // The defaults went to the live settings: Cancel does not bring the old ones back.
  EXPECT_EQ(gCtrlOutSettings.action, CTRL_OUT_NONE);
  EXPECT_EQ(gCtrlOutSettings.flags, 0);
  EXPECT_STREQ(gCtrlOutSettings.start, "");
  EXPECT_STREQ(gCtrlOutSettings.end, "");
  EXPECT_EQ(gCtrlOutSettings.wlzhtrgmode, 0);
  EXPECT_EQ(gControlOutputState, 0u);
  EXPECT_STREQ(gNiDaqmxSettings.DoLines, "Dev1/port0");
}

// Follows the box through on, choices in the longer list, off and OK. The same number in
// wlzhtrgmode means a channel while the box is off and a trigger source while it is on, so the
// list has to be rebuilt at each click.
TEST_F(ControlOutputDialog, AnyTriggerStoresAndSwitchesTheTriggerOutList) {
  RunDialog([](HWND dialog) {
    Type(dialog, IDC_CO_START_LABEL, "kept;by;the;click");
    // Chosen as channel 5 and not yet stored; the click on the box stores it, and the number then
    // selects entry 5 of the trigger sources.
    Choose(dialog, IDC_CO_TRIGGER_OUT, 5);
    Click(dialog, IDC_CO_ANY_TRIGGER);
    // Stored at once, the dialog still open.
    EXPECT_EQ(gCtrlOutSettings.flags & CtrlOutFlags::ANY_TRIGGER, CtrlOutFlags::ANY_TRIGGER);
    EXPECT_STREQ(gCtrlOutSettings.start, "kept;by;the;click");
    EXPECT_EQ(gCtrlOutSettings.wlzhtrgmode, 5);
    EXPECT_TRUE(Checked(dialog, IDC_CO_ANY_TRIGGER));
    // The 56 trigger source labels, the stored mode selected.
    ASSERT_EQ(Count(dialog, IDC_CO_TRIGGER_OUT), 56);
    EXPECT_EQ(Entry(dialog, IDC_CO_TRIGGER_OUT, 0), "any key");
    EXPECT_EQ(Entry(dialog, IDC_CO_TRIGGER_OUT, 17), "time program 1");
    EXPECT_EQ(Entry(dialog, IDC_CO_TRIGGER_OUT, 24), "time program 8");
    EXPECT_EQ(Entry(dialog, IDC_CO_TRIGGER_OUT, 55), "joystick east");
    EXPECT_EQ(Selected(dialog, IDC_CO_TRIGGER_OUT), 5);
    EXPECT_EQ(Text(dialog, IDC_CO_START_LABEL), "kept;by;the;click");
    // "Edit..." only for a time program.
    EXPECT_FALSE(Shown(dialog, IDC_CO_TIME_PROGRAM_EDIT));
    // The two ends of the time program range and their neighbours: 17 and 24 show the button, 16
    // and 25 hide it.
    for (int entry : {16, 17, 24, 25}) {
      Choose(dialog, IDC_CO_TRIGGER_OUT, entry);
      EXPECT_EQ(Shown(dialog, IDC_CO_TIME_PROGRAM_EDIT), entry >= 17 && entry <= 24) << entry;
    }
    Choose(dialog, IDC_CO_TRIGGER_OUT, 20);
    // Off again: a trigger source index names no channel and shows as channel 1.
    Click(dialog, IDC_CO_ANY_TRIGGER);
    EXPECT_EQ(gCtrlOutSettings.flags & CtrlOutFlags::ANY_TRIGGER, 0);
    // The click stores the 20 that was selected and leaves it in the settings; only the display
    // falls back to channel 1. The OK below then stores what is displayed, so the mode ends as 1.
    EXPECT_EQ(gCtrlOutSettings.wlzhtrgmode, 20);
    // "any channel" and the eight channels, in place of the 56 sources.
    EXPECT_EQ(Count(dialog, IDC_CO_TRIGGER_OUT), 9);
    EXPECT_EQ(Selected(dialog, IDC_CO_TRIGGER_OUT), 1);
    EXPECT_FALSE(Shown(dialog, IDC_CO_TIME_PROGRAM_EDIT));
    Press(dialog, IDOK);
  });
  EXPECT_EQ(gCtrlOutSettings.wlzhtrgmode, 1);
}

// The box starts checked from SetUp, and two clicks take the field through disabled and back, so
// both directions are covered.
TEST_F(ControlOutputDialog, DoFieldFollowsItsBox) {
  RunDialog([](HWND dialog) {
    EXPECT_TRUE(Enabled(dialog, IDC_CO_DO_LINES));
    Click(dialog, IDC_CO_NIDAQMX_DO);
    EXPECT_FALSE(Enabled(dialog, IDC_CO_DO_LINES));
    Click(dialog, IDC_CO_NIDAQMX_DO);
    EXPECT_TRUE(Enabled(dialog, IDC_CO_DO_LINES));
    Press(dialog, IDCANCEL);
  });
}

// ---- Opened by the Configuration dialog ------------------------------------------------------

// Runs the script once the next dialog of this thread is up. A dialog still open 3 s after
// its script is ended, so that a dialog that ignores the script fails the test instead of
// hanging it.
std::function<void(HWND)> gHookScript;
// The first window activated while a script is waiting. Once it is set, later activations, such as
// a message box over the dialog, do not start the script again.
HWND gHooked;
// Tells a dialog that the 3 s timer had to end from one that ended by itself; the test sets it to
// false before it installs the hook.
bool gForcedEnd;
HHOOK gHook;

// A CBT hook is told of an activation before it takes place, with the window in wParam. The script
// is therefore not run here but from a timer of that window, which fires once the dialog's own
// message loop is running.
LRESULT CALLBACK RunScriptOnActivate(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && gHookScript && !gHooked) {
    gHooked = reinterpret_cast<HWND>(wParam);
    SetTimer(gHooked, 1, 10, [](HWND window, UINT, UINT_PTR id, DWORD) {
      // A window timer repeats until it is killed; without this it would fire again while the
      // script is still pumping messages or after it.
      KillTimer(window, id);
      // Moved to a local and then cleared explicitly, as a moved-from std::function has no
      // specified content. The empty global is how the test later knows that the script was
      // started.
      auto script = std::move(gHookScript);
      gHookScript = nullptr;
      // Armed before the script runs, because the script may not get the dialog to end, and then
      // nothing else would bring the modal call back.
      SetTimer(window, 2, 3000, [](HWND late, UINT, UINT_PTR lateId, DWORD) {
        KillTimer(late, lateId);
        gForcedEnd = true;
        EndDialog(late, -1);
      });
      if (script) script(window);
    });
  }
  // The hook only watches: the event is passed on in every case, so the activation goes ahead.
  return CallNextHookEx(gHook, code, wParam, lParam);
}

// Covers the way in through the button of the Configuration dialog, where the nested dialog is
// opened by program code and not by RunScripted. The hook delivers the script instead, and the
// nested OK must change the live settings directly.
TEST_F(ControlOutputDialog, CtrlOutButtonOfTheConfigurationDialogOpensIt) {
  // The fixture saves gConfig but not gEditConfig, so this test keeps its own copy and puts it
  // back at the end.
  Configuration* savedEdit = new Configuration(gEditConfig);
  // Must come before the start text is written, since it would wipe it; the names, folder and
  // active channel below also go on top of these defaults.
  ApplyConfigurationDefaults(&gConfig, 0);  // also resets the control outputs
  std::snprintf(gCtrlOutSettings.start, sizeof gCtrlOutSettings.start, "lamp;main;on;1");
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ctrl_out_dialog";
  std::filesystem::create_directories(folder);
  std::snprintf(gConfig.BaseDirectory, PATH_TEXT_SIZE, "%s\\", folder.string().c_str());
  for (int c = 0; c < CHANNEL_COUNT; ++c) std::snprintf(gConfig.Name[c], 16, "ch%d", c + 1);
  gConfig.Active[0] = 1;
  // Created modeless, so the test goes on and can press the button itself. Only the nested dialog
  // runs a modal loop, inside that press.
  HWND configuration = CreateDialogParamA(GetModuleHandleA(nullptr),
                                          MAKEINTRESOURCEA(IDD_CONFIGURATION), nullptr,
                                          ConfigurationDlgProc, 0);
  ASSERT_NE(configuration, nullptr);
  EXPECT_TRUE(Enabled(configuration, IDC_CF_CTRL_OUT));
  std::string caption, shownStart;
  gHooked = nullptr;
  gForcedEnd = false;
  // The captures by reference hold because the script runs during the press below, while these
  // locals exist. Caption and text are only copied here and compared after the dialog is gone.
  gHookScript = [&](HWND dialog) {
    caption = Caption(dialog);
    shownStart = Text(dialog, IDC_CO_START_LABEL);
    Type(dialog, IDC_CO_START_LABEL, "lamp;main;on;2");
    Press(dialog, IDOK);
  };
  // Installed after the Configuration dialog has been created, so that dialog's own activation
  // does not use up the script, and limited to this thread.
  gHook = SetWindowsHookExA(WH_CBT, RunScriptOnActivate, nullptr, GetCurrentThreadId());
  // Does not return until the nested dialog has ended, through the script's OK or the 3 s timer.
  Press(configuration, IDC_CF_CTRL_OUT);
  UnhookWindowsHookEx(gHook);
  gHook = nullptr;
  // Read before the next line clears gHookScript; after that, a script that never ran would look
  // like one that did.
  const bool scripted = gHookScript == nullptr && gHooked != nullptr;
  gHookScript = nullptr;
  EXPECT_TRUE(scripted) << "no dialog came up";
  EXPECT_FALSE(gForcedEnd) << "the dialog did not end on OK";
  EXPECT_EQ(caption, "Control Output settings");
  EXPECT_EQ(shownStart, "lamp;main;on;1");
  // The live settings, no copy.
  EXPECT_STREQ(gCtrlOutSettings.start, "lamp;main;on;2");
  DestroyWindow(configuration);
  gEditConfig = *savedEdit;
  delete savedEdit;
  std::filesystem::remove_all(folder);
}

// ---- Create labels from digital input events ---------------------------------------------

class DiLabelsDialog : public ::testing::Test {
 protected:
  // Starts with the last line entry, an event other than the default and the box checked, so that
  // both a change and a reset can be seen in each of the three.
  void SetUp() override {
    savedLabels_ = gDiLabels;
    savedNiDaqmx_ = gNiDaqmxSettings;
    gDiLabels.enable = 1;
    gDiLabels.di = 8;
    gDiLabels.eventtype = LOW_STATE;
    std::snprintf(gNiDaqmxSettings.DiLines, sizeof gNiDaqmxSettings.DiLines, "Dev1/port1");
  }
  void TearDown() override {
    gDiLabels = savedLabels_;
    gNiDaqmxSettings = savedNiDaqmx_;
  }
  // Returns what the dialog ended with; the OK test expects 1.
  INT_PTR RunDialog(std::function<void(HWND)> script) {
    return RunScripted(IDD_DI_LABELS, DiLabelsDlgProc, std::move(script));
  }
  DiLabelSettings savedLabels_{};
  NiDaqmxSettings savedNiDaqmx_{};
};

TEST_F(DiLabelsDialog, FillsTheLinesAndEvents) {
  RunDialog([](HWND dialog) {
    EXPECT_EQ(Caption(dialog), "Create labels from digital input events");
    EXPECT_TRUE(Checked(dialog, IDC_DIL_ENABLE));
    // The entry index is the stored di value: 0 to 7 name one bit, and 8 stands for all eight
    // together.
    EXPECT_EQ(Entries(dialog, IDC_DIL_LINE),
              (std::vector<std::string>{"DIO bit 0", "DIO bit 1", "DIO bit 2", "DIO bit 3",
                                        "DIO bit 4", "DIO bit 5", "DIO bit 6", "DIO bit 7",
                                        "DIO bits 0...7"}));
    EXPECT_EQ(Selected(dialog, IDC_DIL_LINE), 8);
    EXPECT_EQ(Entries(dialog, IDC_DIL_EVENT),
              (std::vector<std::string>{"rising slope (low-high transition)",
                                        "falling slope (high-low transition)",
                                        "low state (active low)", "high state (active high)"}));
    EXPECT_EQ(Selected(dialog, IDC_DIL_EVENT), LOW_STATE);
    EXPECT_EQ(Text(dialog, IDC_DIL_DI_LINES), "Dev1/port1");
    Press(dialog, IDCANCEL);
  });
}

// The box starts checked, so its click must store 0. The event goes from LOW_STATE to RISING and
// the line from 8 to 3, which makes each stored value differ from the one before.
TEST_F(DiLabelsDialog, OkStoresAllFourAndTrimsTheDiText) {
  EXPECT_EQ(RunDialog([](HWND dialog) {
              Click(dialog, IDC_DIL_ENABLE);
              Choose(dialog, IDC_DIL_LINE, 3);
              Choose(dialog, IDC_DIL_EVENT, RISING);
              Type(dialog, IDC_DIL_DI_LINES, "   Dev2/port0/line0:7  ");
              Press(dialog, IDOK);
            }),
            1);
  EXPECT_EQ(gDiLabels.enable, 0);
  EXPECT_EQ(gDiLabels.di, 3);
  EXPECT_EQ(gDiLabels.eventtype, RISING);
  EXPECT_STREQ(gNiDaqmxSettings.DiLines, "Dev2/port0/line0:7");
}

// The first run shows that plain edits are dropped by Cancel. The second shows that Default writes
// to the live settings at once, so the same Cancel leaves the defaults in place.
TEST_F(DiLabelsDialog, CancelKeepsAndDefaultResets) {
  RunDialog([](HWND dialog) {
    Click(dialog, IDC_DIL_ENABLE);
    Choose(dialog, IDC_DIL_LINE, 1);
    Type(dialog, IDC_DIL_DI_LINES, "Dev7/port7");
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(gDiLabels.enable, 1);
  EXPECT_EQ(gDiLabels.di, 8);
  EXPECT_STREQ(gNiDaqmxSettings.DiLines, "Dev1/port1");
  RunDialog([](HWND dialog) {
    Press(dialog, IDC_DIL_DEFAULT);
    EXPECT_FALSE(Checked(dialog, IDC_DIL_ENABLE));
    EXPECT_EQ(Selected(dialog, IDC_DIL_LINE), 0);
    // The default event is the falling slope, which is not the first entry of the list, so a list
    // simply put back to its top would fail here.
    EXPECT_EQ(Selected(dialog, IDC_DIL_EVENT), FALLING);
    EXPECT_EQ(Text(dialog, IDC_DIL_DI_LINES), "Dev1/port1");
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(gDiLabels.enable, 0);
  EXPECT_EQ(gDiLabels.di, 0);
  EXPECT_EQ(gDiLabels.eventtype, FALLING);
}

// ---- Delay settings ----------------------------------------------------------------------

class DelayDialog : public ::testing::Test {
 protected:
  // The separator is a program-wide value like the settings and is saved with them. 2.5 and 10
  // have exact float values, so the tests can compare them with EXPECT_EQ.
  void SetUp() override {
    saved_ = gPlaylistSettings;
    savedSeparator_ = gDecimalSeparator;
    gDecimalSeparator = ',';  // a comma locale, where users type "2,5"
    gPlaylistSettings.Dt1 = 2.5f;
    gPlaylistSettings.Dt2 = 10.0f;
    gPlaylistSettings.DelayRandom = 0;
  }
  void TearDown() override {
    gPlaylistSettings = saved_;
    gDecimalSeparator = savedSeparator_;
  }
  INT_PTR RunDialog(std::function<void(HWND)> script) {
    return RunScripted(IDD_DELAY_SETTINGS, DelaySettingsDlgProc, std::move(script));
  }
  PlaylistSettings saved_{};
  char savedSeparator_ = '.';
};

// Opens with the box off and then on, and clicks it once each time, so the labels are checked
// after the fill and after a switch in both directions.
TEST_F(DelayDialog, SecondValueOnlyWithRandomDelay) {
  for (int random : {0, 1}) {
    gPlaylistSettings.DelayRandom = random;
    RunDialog([random](HWND dialog) {
      SCOPED_TRACE(random);
      EXPECT_EQ(Caption(dialog), "Delay settings");
      EXPECT_EQ(Checked(dialog, IDC_DL_RANDOM), random == 1);
      // Shown with a point although the separator is set to a comma: only the reading of typed
      // text accepts the comma.
      EXPECT_EQ(Text(dialog, IDC_DL_FIRST), "2.5");
      EXPECT_EQ(Text(dialog, IDC_DL_SECOND), "10.0");
      EXPECT_EQ(Text(dialog, IDC_DL_FIRST_UNIT), random ? "..." : "s");
      EXPECT_EQ(Shown(dialog, IDC_DL_SECOND), random == 1);
      EXPECT_EQ(Shown(dialog, IDC_DL_SECOND_UNIT), random == 1);
      // The box flips the labels and is stored at once.
      Click(dialog, IDC_DL_RANDOM);
      EXPECT_EQ(gPlaylistSettings.DelayRandom, random ? 0 : 1);
      EXPECT_EQ(Text(dialog, IDC_DL_FIRST_UNIT), random ? "s" : "...");
      EXPECT_EQ(Shown(dialog, IDC_DL_SECOND), random == 0);
      EXPECT_EQ(Shown(dialog, IDC_DL_SECOND_UNIT), random == 0);
      // Typed only to be dropped: Dt1 must still be 2.5 after Cancel, while the clicked box keeps
      // its new state.
      Type(dialog, IDC_DL_FIRST, "7");
      Press(dialog, IDCANCEL);
    });
    // Cancel keeps the box as clicked and the values as they were.
    EXPECT_EQ(gPlaylistSettings.DelayRandom, random ? 0 : 1);
    EXPECT_EQ(gPlaylistSettings.Dt1, 2.5f);
    EXPECT_EQ(gPlaylistSettings.Dt2, 10.0f);
  }
}

// Signs are removed first and the two values are then put in order, so the stored Dt1 is the
// smaller whichever field it was typed in.
TEST_F(DelayDialog, OkMakesBothNonNegativeAndOrdered) {
  struct Case {
    const char* First;
    const char* Second;
    float Dt1, Dt2;
  };
  // "5" and "-2" become 5 and 2 and are swapped to 2 and 5; "-3" and "1" become 3 and 1 and end as
  // 1 and 3. The last row is typed with the comma that SetUp made the separator.
  const Case cases[] = {
      {"5", "-2", 2, 5}, {"-3", "1", 1, 3}, {"8", "2", 2, 8}, {"0,5", "1,5", 0.5f, 1.5f},
  };
  for (const Case& c : cases) {
    // With the random delay on, the second field is shown and both values are in use.
    gPlaylistSettings.DelayRandom = 1;
    EXPECT_EQ(RunDialog([&](HWND dialog) {
                Type(dialog, IDC_DL_FIRST, c.First);
                Type(dialog, IDC_DL_SECOND, c.Second);
                Press(dialog, IDOK);
              }),
              1);
    EXPECT_EQ(gPlaylistSettings.Dt1, c.Dt1) << c.First << " / " << c.Second;
    EXPECT_EQ(gPlaylistSettings.Dt2, c.Dt2) << c.First << " / " << c.Second;
  }
}

}  // namespace
