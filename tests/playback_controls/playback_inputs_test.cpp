// The outside playback inputs as the main window's timer ticks poll them: digital input lines
// of the NI-DAQmx simulator (its script's port states, replaced by a rename) that play playlist
// entries and start playback, a joystick of stand-in winmm calls that mutes and pauses, heard
// in the rig's sink and in the simulator's analog output; and the playback settings dialog.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/main_buttons.h"
#include "common/main_window_handle.h"
#include "common/timer_ids.h"
#include "drivers/nidaqmx.h"
#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/device_state.h"
#include "engine/digital_io.h"
#include "engine/trigger.h"
#include "engine/unattended_reports.h"
#include "playback/playback_file.h"
#include "playback/playback_settings_rules.h"
#include "playback/playback_windows.h"
#include "resources/playback_dialog_ids.h"
#include "resources/resource.h"
#include "settings/configuration.h"
#include "settings/folders.h"
#include "settings/settings_blocks.h"
#include "tests/playback/wav_image.h"
#include "tests/playback_controls/controls_fixture.h"
#include "tests/support/caught_boxes.h"
#include "tests/support/modal_driver.h"
#include "tests/support/reported_problems.h"
#include "tests/support/scripted_dialog.h"
#include "tools/probe/probe_lib.h"
#include "ui/joystick.h"
#include "ui/main_window_handlers.h"

namespace {

// Button ids count from 1: the main window's table is indexed with PAUSE_BUTTON - 1, while a touch
// panel entry carries the id itself.
constexpr int PAUSE_BUTTON = 16;
constexpr int JOYSTICK_B1 = 58;  // the joystick's button 1 (or 5)
constexpr int DIO = 35;          // "DIO bit 0"; line k is DIO + k

// The button mask that FakeGetPosEx hands out; bit 0 is button 1. A test changes it between polls
// to press or release the button.
DWORD gJoystickButtons;

// Stands in for a single joystick with id 0. Both axes rest at 32767, the middle of the 0 to 65535
// range that FakeGetDevCaps reports, so only the buttons carry an input.
MMRESULT WINAPI FakeGetPosEx(UINT id, JOYINFOEX* info) {
  if (id != 0) return JOYERR_UNPLUGGED;
  info->dwXpos = info->dwYpos = 32767;
  info->dwButtons = gJoystickButtons;
  return JOYERR_NOERROR;
}
// The structure is zeroed before the maxima are set, so the axis minima are 0 and the range fits
// the centred position of FakeGetPosEx.
MMRESULT WINAPI FakeGetDevCaps(UINT_PTR id, JOYCAPSA* caps, UINT) {
  if (id != 0) return JOYERR_UNPLUGGED;
  *caps = JOYCAPSA{};
  caps->wXmax = caps->wYmax = 65535;
  return JOYERR_NOERROR;
}
MMRESULT WINAPI FakeSetCapture(HWND, UINT, UINT, BOOL) { return JOYERR_NOERROR; }
MMRESULT WINAPI FakeSetThreshold(UINT, UINT) { return JOYERR_NOERROR; }
MMRESULT WINAPI FakeReleaseCapture(UINT) { return JOYERR_NOERROR; }

// The engine's source file handle serves as the sign that playback runs; StartPlayback sets it and
// StopPlayback puts it back to nullptr.
bool IsFileOpen() { return gDeviceStates[PLAYBACK_DEVICE_STATE].SourceFile != nullptr; }

class PlaybackInputsTest : public ControlsTest {
 protected:
  // The order matters: the base fixture comes first, the globals are kept before they are changed,
  // and the environment and the script file are in place before the driver is loaded.
  void SetUp() override {
    ControlsTest::SetUp();
    keptHere_.Keep(gConfig, gCtrlOutSettings, gNiDaqDiDevice, gJoystickPresent, gJoystickId, gChannelStates[0],
                   gTriggerSeen, gDeviceStates[0]);
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string base = std::string(temp) + "controls_inputs_" + std::to_string(GetCurrentProcessId());
    scriptPath_ = base + "_sim.ini";
    capturePath_ = base + "_ao.raw";
    // The name depends only on the process id, so all tests of one run share it; a capture left by
    // an earlier test must not be read as this one's output.
    std::remove(capturePath_.c_str());
    _putenv(("TOLVANE_NIDAQ_SIM=" + scriptPath_).c_str());
    _putenv(("TOLVANE_NIDAQ_SIM_LOG=" + base + "_sim.log").c_str());
    gNiDaqDiDevice = NI_DAQMX;
    gControlOutputFlags = 0;
    std::strcpy(gNiDaqmxSettings.DiLines, "Dev1/port0");
    gNiDaqmxSettings.DiEnable = 1;
    gNiDaqmxSettings.DiPlaylist = 0;
    // Every line high means no input is active. The call also creates the script file, which has
    // to exist when LoadNiDaqmxDriver runs below.
    SetLines(0xFF);
    ASSERT_TRUE(LoadNiDaqmxDriver());
    gJoystickApi = {FakeGetPosEx, FakeGetDevCaps, FakeSetCapture, FakeSetThreshold, FakeReleaseCapture};
    gJoystickButtons = 0;
    gJoystickPresent = 0;
    gJoystickId = 0;
    std::snprintf(gPlaybackLogPath, sizeof gPlaybackLogPath, "%splayback.log", folder_.c_str());
    files_.push_back(gPlaybackLogPath);
  }

  void TearDown() override {
    ControlsTest::TearDown();
    char folder[MAX_PATH] = "";
    GetUserDataFolder(folder, sizeof folder, 0);
    DeleteFileA((std::string(folder) + "playlist.log").c_str());
    UnloadNiDaqmxDriver();
    ResetJoystickApi();
    // The ".new" file is normally renamed away by SetLines; one is left over only when that rename
    // failed.
    for (const std::string& path : {scriptPath_, capturePath_, scriptPath_ + ".new"}) std::remove(path.c_str());
  }

  // The port's states from now on (lines held low are active), in one step as the simulator
  // wants it; the analog outputs write into the capture file.
  void SetLines(uint32_t port) {
    // The new state is written beside the script and then renamed over it, so a poll that reads
    // the script meets the whole old text or the whole new one, never half a file.
    const std::string next = scriptPath_ + ".new";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the rename. std::hex comes after the path and so affects only the port: 0xF5 is
    // written as "di=0xf5".
    std::ofstream(next, std::ios::binary) << "[Dev1]\nao=2\naocapture=" << capturePath_ << "\ndi=0x" << std::hex
                                          << port << "\n";
    // A failed assertion leaves only this function, so callers wrap SetLines in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_TRUE(MoveFileExA(next.c_str(), scriptPath_.c_str(), MOVEFILE_REPLACE_EXISTING));
  }

  // Every sample of the file has the one value, so a value found in the recorded output tells
  // which file was playing. Tests that compare what was heard therefore give their files different
  // values.
  std::string AddWav(const std::string& name, int16_t value, double seconds) {
    files_.push_back(folder_ + name);
    WriteConstantWav(files_.back(), value, seconds);
    return files_.back();
  }

  // The main window's housekeeping timer, whose ticks poll the inputs as every timer's do.
  void StartTicks() { SetTimer(gMainWindow, HOUSEKEEPING, HOUSEKEEPING_PERIOD_MS, nullptr); }
  void StopTicks() { KillTimer(gMainWindow, HOUSEKEEPING); }

  // The starts of the file, as the playback log tells them.
  int Starts(const std::string& path) {
    // Counts how often the full path occurs in the log, so it needs CreateLogFile set and one
    // mention for each start. The log grows across runs; a test that counts per case deletes it
    // first.
    const std::string log = ReadTextFile(gPlaybackLogPath);
    int starts = 0;
    for (size_t at = log.find(path); at != std::string::npos; at = log.find(path, at + 1)) ++starts;
    return starts;
  }

  // Pumps for the time or until the file has started enough times, noting whether the Play
  // button was ever up while a file played.
  void Watch(DWORD ms, const std::string& path, int enough, bool* playButtonUp) {
    // With enough at 0 the condition never becomes true and the call pumps for the whole time. The
    // flag is only ever set here, not cleared, so what several calls see adds up.
    PumpMessagesUntil(
        [&] {
          if (IsFileOpen() && !gPlayButtonDown) *playButtonUp = true;
          return enough > 0 && Starts(path) >= enough;
        },
        ms);
  }

  KeptGlobals keptHere_;
  std::string scriptPath_, capturePath_;
};

// ---------------------------------------------------------------------------------------------
// Digital input lines that play playlist entries

TEST_F(PlaybackInputsTest, FirstActiveLineWithAnEntryPlaysIt) {
  const std::string a = AddWav("a.wav", 1000, 0.3), b = AddWav("b.wav", 2000, 0.3);
  const std::string c = AddWav("c.wav", 3000, 0.3), d = AddWav("d.wav", 4000, 0.3);
  WritePlaylist({a, b, c, d, b});
  const struct {
    const char* Name;
    int DiPlaylist;
    uint32_t Port;  // bit k low: line k held low
    int Inverted;
    // It depends on the inversion: 0xFF lets go of lines that count when low, 0x00 of lines that
    // count when high.
    uint32_t Released;  // the port that ends the input
    std::vector<int16_t> Heard;
  } cases[] = {
      {"lines 1 and 3: the second entry", 1, 0xF5, 0, 0xFF, {2000}},
      {"line 0 alone: the first entry", 1, 0xFE, 0, 0xFF, {1000}},
      {"inverted: every line up counts, the first entry", 1, 0xFF, 1, 0x00, {1000}},
      {"inverted: line 0 held low is passed over, the second entry", 1, 0xFE, 1, 0x00, {2000}},
      {"line 6 has no entry", 1, 0xBF, 0, 0xFF, {}},
      {"no line active", 1, 0xFF, 0, 0xFF, {}},
      {"lines without the playlist option", 0, 0xF5, 0, 0xFF, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    gNiDaqmxSettings.DiPlaylist = k.DiPlaylist;
    gPlayModeSettings.PlayDioNeg = k.Inverted;
    // Emptied so that a case without a start can show that the poll left the play file alone.
    gPlayFilePath[0] = '\0';
    ASSERT_NO_FATAL_FAILURE(SetLines(k.Port));
    SinkRecording sink;
    StartTicks();
    // A case that expects sound returns as soon as the file opens. One that expects none has to
    // wait out its 800 ms, since only the time passing without a start proves anything.
    const bool started = PumpMessagesUntil(IsFileOpen, k.Heard.empty() ? 800 : 3000);
    // The input is released while the 0.3 s file still plays; if it were still held at the end,
    // the entry would start again.
    ASSERT_NO_FATAL_FAILURE(SetLines(k.Released));
    EXPECT_EQ(started, !k.Heard.empty());
    if (started) {
      EXPECT_EQ(gPlayButtonDown, 1);
    } else {
      EXPECT_STREQ(gPlayFilePath, "") << "a line without an entry leaves the play file";
    }
    ASSERT_TRUE(WaitForPlaybackEnd());
    StopTicks();
    // The recording runs on for 300 ms after the file is closed, so sound that comes out late
    // still counts.
    PumpMessagesFor(300);
    EXPECT_EQ(ValuesHeard(sink.Stop()), k.Heard);
  }
}

// A line held active plays its entry again after the end; while the file plays no poll starts
// it anew, so the Play button stays down and triggering stays off for the whole file.
TEST_F(PlaybackInputsTest, HeldLinePlaysAgainAfterTheEndAndTheButtonStaysDown) {
  const std::string a = AddWav("a.wav", 1000, 0.2), b = AddWav("b.wav", 2500, 0.6);
  WritePlaylist({a, b});
  gNiDaqmxSettings.DiPlaylist = 1;
  // Channel 1 listens to the line that also starts the file, so its trigger condition is met for
  // as long as the line is held and only DisableTrigger can keep it off.
  gConfig.TriggerSource[0] = DIO + 1;  // channel 1 triggers on the same line
  gChannelStates[0] = ChannelState{};
  gPlayModeSettings.CreateLogFile = 1;
  for (int disable : {1, 0}) {
    SCOPED_TRACE(disable ? "triggering disabled while playing" : "triggering allowed");
    // Each pass counts its starts from an empty log.
    DeleteFileA(gPlaybackLogPath);
    gPlayModeSettings.DisableTrigger = disable;
    ASSERT_NO_FATAL_FAILURE(SetLines(0xFD));
    SinkRecording sink;
    StartTicks();
    ASSERT_TRUE(PumpMessagesUntil(IsFileOpen, 3000));
    bool playButtonUp = false;
    // Only watches the button: 250 ms lie well inside the 0.6 s of b.wav, so the trigger decision
    // below is taken while the file plays.
    Watch(250, b, 0, &playButtonUp);
    // Cleared just before the call, so a value of 1 afterwards can only come from this decision.
    gTriggerSeen = 0;
    std::vector<char> caption(2048);
    DecideChannelTrigger(nullptr, 0, 0, 1, caption.data());
    EXPECT_EQ(gTriggerSeen, disable ? 0 : 1);
    // Ends as soon as the log shows the second start, which can come only after the first run of
    // the file has ended.
    Watch(5000, b, 2, &playButtonUp);
    EXPECT_EQ(Starts(b), 2) << "the held line did not play again";
    // 200 ms into the second run of a 0.6 s file: a poll that restarted it would raise the count
    // to 3 here.
    Watch(200, b, 0, &playButtonUp);
    EXPECT_STREQ(gPlayFilePath, b.c_str());
    EXPECT_FALSE(playButtonUp) << "the Play button went up while the file played";
    EXPECT_EQ(Starts(b), 2) << "started anew while playing";
    ASSERT_NO_FATAL_FAILURE(SetLines(0xFF));
    ASSERT_TRUE(WaitForPlaybackEnd());
    StopTicks();
    PumpMessagesFor(300);
    // Two runs of the same file still give one value, because repeats in a row are not listed
    // again.
    EXPECT_EQ(ValuesHeard(sink.Stop()), (std::vector<int16_t>{2500}));
  }
}

// ---------------------------------------------------------------------------------------------
// External start

TEST_F(PlaybackInputsTest, ExternalStartPlaysThePlayFileOrThePlaylist) {
  const std::string a = AddWav("a.wav", 1500, 0.3), c = AddWav("c.wav", 3500, 0.2), d = AddWav("d.wav", 4500, 0.2);
  WritePlaylist({c, d});
  gPlayModeSettings.ExtTrigger = DIO + 4;
  gPlayModeSettings.CreateLogFile = 1;
  const struct {
    const char* Name;
    bool PlaylistWindow;
    // Points into the string a above, which has to outlive the table.
    const char* PlayFile;
    uint32_t Port;
    int Inverted;
    uint32_t Released;
    int Starts;  // held until this many starts
    std::vector<int16_t> Heard;
  } cases[] = {
      {"the play file", false, a.c_str(), 0xEF, 0, 0xFF, 1, {1500}},
      {"held: the play file again after its end", false, a.c_str(), 0xEF, 0, 0xFF, 2, {1500}},
      {"inverted: the line up starts", false, a.c_str(), 0xFF, 1, 0x00, 1, {1500}},
      {"the playlist window open: the playlist", true, a.c_str(), 0xEF, 0, 0xFF, 1, {3500, 4500}},
      {"no play file", false, "", 0xEF, 0, 0xFF, 0, {}},
      {"line inactive", false, a.c_str(), 0xFF, 0, 0xFF, 0, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    gPlayModeSettings.PlayDioNeg = k.Inverted;
    std::snprintf(gPlayFilePath, sizeof gPlayFilePath, "%s", k.PlayFile);
    // The open playlist window is what turns the same input from a start of the play file into a
    // start of the playlist, even though a play file is set in that case.
    if (k.PlaylistWindow) {
      CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PLAYLIST), gMainWindow, PlaylistDlgProc, 0);
      ASSERT_NE(gPlaylistWindow, nullptr);
    }
    DeleteFileA(gPlaybackLogPath);
    ASSERT_NO_FATAL_FAILURE(SetLines(k.Port));
    SinkRecording sink;
    StartTicks();
    // For the playlist only its first entry is counted: one start of c.wav stands for one start of
    // the list, and d.wav shows up in the heard values.
    const std::string first = k.PlaylistWindow ? c : a;
    PumpMessagesUntil([&] { return k.Starts > 0 && Starts(first) >= k.Starts; }, k.Starts ? 4000 : 800);
    // Released once the wanted start is logged and the file still plays, so the input is off when
    // the file ends and no further start follows.
    ASSERT_NO_FATAL_FAILURE(SetLines(k.Released));
    EXPECT_EQ(Starts(first), k.Starts);
    // What started plays to its end.
    ASSERT_TRUE(PumpMessagesUntil([] { return !gPlaylist.Running && !IsFileOpen(); }, 5000));
    StopTicks();
    PumpMessagesFor(300);
    EXPECT_EQ(ValuesHeard(sink.Stop()), k.Heard);
    // The window has to be gone before the next case, which would otherwise start the playlist
    // instead of its play file.
    if (gPlaylistWindow) SendMessageA(gPlaylistWindow, WM_COMMAND, IDOK, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// A start from an outside input that fails: nobody may be at the machine

// The input's trigger source entry as the ticks read it from the simulator's port.
bool IsSourceOn(int32_t code) { return TriggerSourceEntry(code - 1) != 0; }

// A held input on a file that cannot be played shows no box: the status window and the LOG get
// the box's text once, and the input tries again only after it has been off.
TEST_F(PlaybackInputsTest, HeldInputOnAFileThatCannotPlayIsReportedOncePerActivation) {
  // This file is never written. Its name holds a byte outside ASCII, and the playlist case expects
  // the path unchanged in the reported text.
  const std::string missing = folder_ + "Amsel fehlt \xFC.wav", a = AddWav("a.wav", 1000, 0.3);
  WritePlaylist({missing});
  constexpr char UNREADABLE[] = "The specified .wav file can not be read!";
  char error[256] = "";
  // The first part of the expected text is Windows' own message, which depends on the system's
  // language, so it is fetched at run time instead of being spelled out.
  waveInGetErrorTextA(MMSYSERR_ERROR, error, sizeof error);
  const std::string soundcard = std::string(error) +
                                "  The combination of sample rate, bit-depth and/or channel number is not supported by "
                                "the selected audio interface hardware. Chose a compatible format!";
  const struct {
    const char* Name;
    int DiPlaylist;
    int32_t Code;  // the input's source: line 0 of the playlist lines, else the start input's
    bool PlaylistWindow;
    std::string PlayFile;
    UINT OutDevice;
    uint32_t Port;
    const char* Alert;
    std::string Text;
  } cases[] = {
      {"line 0 on a missing entry", 1, DIO, false, "", 0, 0xFE, "PLAYBACK", UNREADABLE},
      {"external start on a missing play file", 0, DIO + 4, false, missing, 0, 0xEF, "PLAYBACK", UNREADABLE},
      {"external start of the playlist, its entry missing", 0, DIO + 4, true, "", 0, 0xEF, "PLAYLIST",
       missing + " can not be read: the playlist was stopped."},
      {"external start on an output that does not open", 0, DIO + 4, false, a, 77, 0xEF, "PLAYBACK", soundcard},
  };
  int number = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    ReportedProblems reported("playback_inputs_" + std::to_string(++number));
    gNiDaqmxSettings.DiPlaylist = k.DiPlaylist;
    // In the playlist line case the start input is switched off, so a line can reach playback in
    // one way only and a second report could not come from the other.
    gPlayModeSettings.ExtTrigger = k.DiPlaylist ? 0 : k.Code;
    // Slot 10 of the configuration holds the playback's output.
    gConfig.OutDeviceNumber[10] = k.OutDevice;
    std::snprintf(gPlayFilePath, sizeof gPlayFilePath, "%s", k.PlayFile.c_str());
    if (k.PlaylistWindow) {
      CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PLAYLIST), gMainWindow, PlaylistDlgProc, 0);
      ASSERT_NE(gPlaylistWindow, nullptr);
    } else {
      StartCatchingMessageBoxes();  // the engine's own boxes (the playlist window is a dialog too)
    }
    StartTicks();
    std::vector<std::string> texts;
    // The first round shows that a held input reports once, the second that switching it off and
    // on again allows exactly one more report.
    for (int activation = 1; activation <= 2; ++activation) {
      SCOPED_TRACE(activation);
      ASSERT_NO_FATAL_FAILURE(SetLines(k.Port));
      // Waits until the ticks have really read the new port state; otherwise the polls counted
      // next could still belong to the released input.
      ASSERT_TRUE(PumpMessagesUntil([&] { return IsSourceOn(k.Code); }, 3000));
      // Held for some polls more.
      gControlsHousekeepingTicks = 0;
      // At least five ticks pass with the input on. If each of them tried the file again, the
      // single alert expected below would be several.
      ASSERT_TRUE(PumpMessagesUntil([] { return gControlsHousekeepingTicks >= 5; }, 3000));
      ASSERT_NO_FATAL_FAILURE(SetLines(0xFF));
      // The off state must have been seen by a tick before the next activation, or the two would
      // run together into one long hold.
      ASSERT_TRUE(PumpMessagesUntil([&] { return !IsSourceOn(k.Code); }, 3000));
      EXPECT_FALSE(IsFileOpen());
      EXPECT_EQ(UnattendedStartAlert(), nullptr);
      EXPECT_EQ(gControlsBoxes, std::vector<std::string>{});
      gControlsBoxes.clear();
      EXPECT_EQ(TakeCaughtMessageBoxes().size(), 0u);
      EXPECT_EQ(reported.TakeAlerts(), std::vector<std::string>{k.Alert});
      // TakeAlerts hands over only what is new since the last call, while the log keeps
      // everything, so the expected log texts grow by one with each activation.
      texts.push_back(k.Text);
      EXPECT_EQ(reported.LogTexts(), texts);
    }
    StopTicks();
    StopCatchingMessageBoxes();
    if (gPlaylistWindow) SendMessageA(gPlaylistWindow, WM_COMMAND, IDOK, 0);
  }
}

// Play from the menu is a user at the machine: the same file gets its box, nothing is reported.
TEST_F(PlaybackInputsTest, PlayFromTheMenuOnAFileThatCannotPlayShowsItsBox) {
  ReportedProblems reported("playback_inputs_menu");
  std::snprintf(gPlayFilePath, sizeof gPlayFilePath, "%s", (folder_ + "Amsel fehlt \xFC.wav").c_str());
  // SendMessage returns only after the command has been handled, so the results can be checked at
  // once without pumping messages.
  SendMessageA(gMainWindow, WM_COMMAND, IDM_PLAY, 0);
  EXPECT_FALSE(IsFileOpen());
  EXPECT_EQ(gControlsBoxes, std::vector<std::string>{"The specified .wav file can not be read!"});
  gControlsBoxes.clear();
  EXPECT_EQ(reported.TakeAlerts(), std::vector<std::string>{});
  EXPECT_EQ(reported.LogTexts(), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------------------------
// External mute and pause, through the joystick's button 1

TEST_F(PlaybackInputsTest, ExternalMuteHoldsItsLevelOverTheMenu) {
  // Each poll sets the mute to "pressed" differing from "inverted": released and inverted gives 1,
  // pressed and inverted gives 0. The mute is therefore a level that the input holds, not a
  // toggle.
  const std::string a = AddWav("a.wav", 7000, 1.2);
  gJoystickPresent = 1;
  gPlayModeSettings.ExtMute = JOYSTICK_B1;
  ShowPlaybackVolumeWindow(gMainWindow);
  HWND volume = static_cast<HWND>(gPlaylist.VolumeWindow);
  ASSERT_NE(volume, nullptr);
  const struct {
    const char* Name;
    DWORD Buttons;
    int Inverted;
    bool MenuMute;  // "Mute" from the menu during playback
    int Muted;      // at every poll
  } cases[] = {
      {"released: the menu's mute lasts until the next poll", 0, 0, true, 0},
      {"pressed: muted", 1, 0, false, 1},
      {"inverted and released: muted", 0, 1, false, 1},
      {"inverted and pressed: heard", 1, 1, false, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    gJoystickButtons = k.Buttons;
    gPlayModeSettings.ExtMuteNeg = k.Inverted;
    std::snprintf(gPlayFilePath, sizeof gPlayFilePath, "%s", a.c_str());
    SinkRecording sink;
    StartTicks();
    // Gives the polls time to set the mute before the file starts, so a muted case is silent from
    // its first sample.
    PumpMessagesFor(300);
    EXPECT_EQ(gPlaybackMuted, k.Muted);
    ASSERT_EQ(StartPlayback(gMainWindow, 0, 0), 1);
    PumpMessagesFor(300);
    if (k.MenuMute) {
      // Nothing pumps messages between this command and the two checks after it, so no timer tick
      // can take the menu's mute back before it is seen.
      SendMessageA(gMainWindow, WM_COMMAND, 252, 0);
      EXPECT_EQ(gPlaybackMuted, 1) << "the menu did not mute";
      EXPECT_TRUE(IsMenuChecked(252));
      // Now polls run again, and the released button puts the mute back to 0.
      PumpMessagesFor(300);
    }
    EXPECT_EQ(gPlaybackMuted, k.Muted);
    EXPECT_EQ(IsMenuChecked(252), k.Muted == 1);
    EXPECT_EQ(IsDlgButtonChecked(volume, IDC_PV_MUTE), k.Muted ? BST_CHECKED : BST_UNCHECKED);
    ASSERT_TRUE(WaitForPlaybackEnd());
    StopTicks();
    PumpMessagesFor(300);
    const std::vector<int16_t> samples = sink.Stop();
    if (k.Muted) {
      // The recording is interleaved stereo, so half its sample count is its number of frames: the
      // longest silence must cover all of it.
      EXPECT_EQ(LongestSilence(samples), samples.size() / 2) << "sound while muted";
    } else {
      EXPECT_EQ(ValuesHeard(samples), (std::vector<int16_t>{7000}));
    }
  }
}

// NI-DAQmx playback paused from outside: the task goes on with silent blocks at the same file
// position, both Pause buttons show pressed, and the file then plays on from where it stood.
TEST_F(PlaybackInputsTest, PauseDuringNiDaqmxPlaybackFeedsSilenceAndHoldsThePosition) {
  // Long enough that the task's blocks ahead do not hold the whole file.
  constexpr int RATE = 48000;
  const size_t frames = 5 * RATE;
  std::vector<int16_t> samples(frames * 2);
  // The values run from 100 to 3099, well away from 0, so the data cannot be taken for the pause's
  // silence, and the ramp shows where playback went on.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(100 + i % 3000);
  std::vector<uint8_t> data(samples.size() * 2);
  std::memcpy(data.data(), samples.data(), data.size());
  const std::string path = folder_ + "Rotkehlchen \xFC.wav";
  files_.push_back(path);
  const std::vector<uint8_t> bytes = MakeWavImageFromData(2, RATE, 2, data).Bytes();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  WritePlaylist({path});
  HWND panel = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TOUCH_PANEL_PLAYLIST), gMainWindow,
                                  TouchPanelPlaylistDlgProc, 0);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(PumpMessagesUntil([] { return gTouchPanelButtons != nullptr; }, 3000));
  // The reference stays in use for the rest of the test, so the panel must remain open; the check
  // of the Id catches a layout in which Pause is no longer at this place.
  const TouchPanelButton& panelPause = *GetTouchPanelButton(gTouchPanelButtons, gTouchPanelButtons->Count - 3);
  ASSERT_EQ(panelPause.Id, PAUSE_BUTTON);

  // Sends the playback to the simulator's analog output, which lands in the capture file and not
  // in the sink.
  gConfig.OutType[10] = NI_DAQMX;
  gConfig.OutDeviceNumber[10] = 1;
  gJoystickPresent = 1;
  gPlayModeSettings.ExtPause = JOYSTICK_B1;
  std::snprintf(gPlayFilePath, sizeof gPlayFilePath, "%s", path.c_str());
  ASSERT_EQ(StartPlayback(gMainWindow, 0, 0), 1);
  PumpMessagesFor(300);
  // StartTicks is not called in this test, so the press has to be noticed by other timers' polls.
  gJoystickButtons = 1;
  ASSERT_TRUE(PumpMessagesUntil([] { return gPauseButtonDown != 0; }, 1000));
  EXPECT_EQ(gMainButtons[PAUSE_BUTTON - 1].Down, 1);
  EXPECT_EQ(panelPause.State, 1);
  EXPECT_TRUE(IsMenuChecked(250));
  const int64_t held = gDeviceStates[PLAYBACK_DEVICE_STATE].RemainingBytes;
  // Some of the file must be left when the pause begins; with nothing left, an unchanged position
  // would prove nothing.
  ASSERT_GT(held, 0);
  PumpMessagesFor(500);
  EXPECT_EQ(gDeviceStates[PLAYBACK_DEVICE_STATE].RemainingBytes, held);
  EXPECT_TRUE(IsFileOpen());
  gJoystickButtons = 0;
  ASSERT_TRUE(PumpMessagesUntil([] { return gPauseButtonDown == 0; }, 1000));
  EXPECT_EQ(gMainButtons[PAUSE_BUTTON - 1].Down, 0);
  EXPECT_EQ(panelPause.State, 0);
  ASSERT_TRUE(WaitForPlaybackEnd(15000));
  StopTicks();

  std::vector<int16_t> expected = samples;
  // Applies the engine's output conversion in place, so the expected words can be compared
  // directly with the captured ones.
  ConvertOutputSamples(expected.data(), static_cast<int>(expected.size()), 0);
  const std::string captured = ReadTextFile(capturePath_);
  std::vector<int16_t> written(captured.size() / 2);
  std::memcpy(written.data(), captured.data(), written.size() * 2);
  // The data up to the pause, silent words for about the pause's 500 ms, then the rest of the
  // data from where it stopped.
  size_t k = 0;
  while (k < expected.size() && k < written.size() && written[k] == expected[k]) ++k;
  // k is now the number of words that match from the start: 0 would mean that the beginning never
  // came out, the full length that no pause shows in the output.
  ASSERT_GT(k, 0u);
  ASSERT_LT(k, expected.size()) << "no pause in the output";
  // Words of -1, 0 and 1 count as silence.
  size_t silent = 0;
  while (k + silent < written.size() && std::abs(written[k + silent]) <= 1) ++silent;
  // 48000 * 2 * 4 / 10 = 38400 words, which is 400 ms of stereo; the pause was held for at least
  // 500 ms, so this leaves some room.
  EXPECT_GE(silent, static_cast<size_t>(RATE * 2 * 4 / 10));
  ASSERT_GE(written.size(), k + silent + expected.size() - k);
  // From k on each word appears exactly the length of the silence later, so the pause has neither
  // dropped nor repeated data.
  for (size_t i = k; i < expected.size(); ++i)
    ASSERT_EQ(written[silent + i], expected[i]) << "sample " << i << " after the pause";
}

// Codes that no list holds name no source at any poll, read from a file without the dialog.
TEST_F(PlaybackInputsTest, InputCodesOutsideTheListsNameNoSource) {
  const std::string a = AddWav("a.wav", 1000, 0.3);
  const struct {
    const char* Name;
    int32_t Code;
    uint8_t Joystick;
    bool Acts;
  } cases[] = {
      {"code 70", 70, 0, false},
      {"code 70 with a joystick", 70, 1, false},
      {"a joystick code without a joystick", JOYSTICK_B1, 0, false},
      {"a joystick code with a joystick", JOYSTICK_B1, 1, true},
      {"the last code of the lists", 57, 0, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    std::memset(gTriggerFlags, 0, sizeof gTriggerFlags);
    // Switches the source on directly in the table, without a driver or a joystick. A code that
    // does not act is thus ignored because of its number, not because its source is off.
    TriggerSourceEntry(k.Code - 1) = 1;
    gJoystickPresent = k.Joystick;
    // One code for all three inputs; the effects can still be told apart as an open file, the mute
    // and the pause.
    gPlayModeSettings.ExtTrigger = gPlayModeSettings.ExtMute = gPlayModeSettings.ExtPause = k.Code;
    std::snprintf(gPlayFilePath, sizeof gPlayFilePath, "%s", a.c_str());
    // Polls by hand without pumping messages, so exactly three polls happen.
    for (int poll = 0; poll < 3; ++poll) PollPlaybackControlInputs(gMainWindow);
    EXPECT_EQ(IsFileOpen(), k.Acts);
    EXPECT_EQ(gPlaybackMuted, k.Acts ? 1 : 0);
    EXPECT_EQ(gPauseButtonDown, k.Acts ? 1 : 0);
    // The polls ignore an unknown code but leave it stored; it is the settings dialog that puts it
    // to 0 on opening.
    EXPECT_EQ(gPlayModeSettings.ExtMute, k.Code);
    if (IsFileOpen()) StopPlayback(gMainWindow, PLAYBACK_DEVICE_STATE);
    // Both states outlast the case and have to be cleared before the next one checks them.
    SetPlaybackMuted(gMainWindow, 0);
    SetPlaybackPaused(gMainWindow, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// The playback settings dialog

std::string ItemText(HWND dialog, int list, int item) {
  // CB_GETLBTEXT takes no buffer size, so the array must have room for the longest item.
  char text[256] = "";
  SendDlgItemMessageA(dialog, list, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text));
  return text;
}

int Selected(HWND dialog, int list) { return static_cast<int>(SendDlgItemMessageA(dialog, list, CB_GETCURSEL, 0, 0)); }

constexpr int LISTS[] = {IDC_PS_START_INPUT, IDC_PS_MUTE_INPUT, IDC_PS_PAUSE_INPUT};

TEST_F(PlaybackInputsTest, SettingsListsHoldTheSourcesThereAre) {
  std::snprintf(gConfig.Name[0], sizeof gConfig.Name[0], "%s", "Mikro N\xFC" "rnberg");
  const struct {
    uint8_t Joystick;
    // Item 0 is "disabled" and the others are codes: 1 to 57 give 58 items, and the joystick's
    // eight, 58 to 65, make 66.
    int Items;
    const char* Last;
  } cases[] = {{0, 58, ".wav file playback"}, {1, 66, "joystick east"}};
  for (const auto& k : cases) {
    gJoystickPresent = k.Joystick;
    RunScripted(IDD_PLAYBACK_SETTINGS, PlaybackSettingsDlgProc, [&](HWND dialog) {
      EXPECT_EQ(Caption(dialog), "Playback settings");
      for (int list : LISTS) {
        SCOPED_TRACE(list);
        EXPECT_EQ(SendDlgItemMessageA(dialog, list, CB_GETCOUNT, 0, 0), k.Items);
        EXPECT_EQ(ItemText(dialog, list, 0), "disabled");
        EXPECT_EQ(ItemText(dialog, list, 1), "level of Mikro N\xFCrnberg");
        EXPECT_EQ(ItemText(dialog, list, 9), "any channel (OR)");
        EXPECT_EQ(ItemText(dialog, list, DIO), "DIO bit 0");
        EXPECT_EQ(ItemText(dialog, list, k.Items - 1), k.Last);
      }
      SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
  }
}

TEST_F(PlaybackInputsTest, StoredCodesOutsideTheListsBecomeNoneWhenTheDialogOpens) {
  const struct {
    const char* Name;
    // A pointer to member lets one table cover the three input fields.
    int32_t PlayModeSettings::*Field;
    int List;
    int32_t Code;
    uint8_t Joystick;
    int32_t Shown;  // the item chosen and the field after Cancel
  } cases[] = {
      {"mute 60 without a joystick", &PlayModeSettings::ExtMute, IDC_PS_MUTE_INPUT, 60, 0, 0},
      {"start 58 without a joystick", &PlayModeSettings::ExtTrigger, IDC_PS_START_INPUT, 58, 0, 0},
      {"pause 57 without a joystick", &PlayModeSettings::ExtPause, IDC_PS_PAUSE_INPUT, 57, 0, 57},
      {"pause 65 with a joystick", &PlayModeSettings::ExtPause, IDC_PS_PAUSE_INPUT, 65, 1, 65},
      {"mute 66 with a joystick", &PlayModeSettings::ExtMute, IDC_PS_MUTE_INPUT, 66, 1, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    // All other fields are back at zero, so only the code under test can be out of range.
    gPlayModeSettings = PlayModeSettings{};
    gPlayModeSettings.*k.Field = k.Code;
    gJoystickPresent = k.Joystick;
    // Neither an item nor the -1 that CB_GETCURSEL gives for no selection, so a dialog whose
    // script never ran cannot pass.
    int shown = -2;
    EXPECT_EQ(RunScripted(IDD_PLAYBACK_SETTINGS, PlaybackSettingsDlgProc,
                          [&](HWND dialog) {
                            shown = Selected(dialog, k.List);
                            SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                          }),
              0);
    // The highest valid code depends on the joystick: 57 without one, 65 with one. So 58 becomes 0
    // in the first case and 66 in the second, while 57 and 65 stay.
    EXPECT_EQ(shown, k.Shown);
    // The correction is written to the settings when the dialog opens, so Cancel does not bring
    // the old code back.
    EXPECT_EQ(gPlayModeSettings.*k.Field, k.Shown);
  }
}

TEST_F(PlaybackInputsTest, OkStoresTheFormCancelNothingAndDefaultsStayAfterCancel) {
  gJoystickPresent = 1;
  // Every field differs from its default, so a field that "Default!" missed would show.
  PlayModeSettings odd{};
  odd.PlayButton = 1;
  odd.Echo = odd.DisableTrigger = odd.PlayDioNeg = odd.ExtMuteNeg = odd.ExtPauseNeg = odd.SeamlessLoop = 1;
  odd.CreateLogFile = 0;
  odd.ExtTrigger = 3;
  odd.ExtMute = 40;
  odd.ExtPause = 64;
  // Sets only what differs from an empty form; the caller clears the remaining boxes first, so the
  // result equals "edited" whether it starts from odd or from the defaults.
  auto edit = [](HWND dialog) {
    CheckRadioButton(dialog, IDC_PS_SELECTED_FILE, IDC_PS_LAST_RECORDED, IDC_PS_LAST_RECORDED);
    for (int box : {IDC_PS_ECHO, IDC_PS_MUTE_INVERT, IDC_PS_SEAMLESS_LOOP}) CheckDlgButton(dialog, box, BST_CHECKED);
    CheckDlgButton(dialog, IDC_PS_CREATE_LOG, BST_UNCHECKED);
    Choose(dialog, IDC_PS_START_INPUT, DIO + 2);
    Choose(dialog, IDC_PS_MUTE_INPUT, 19);
    Choose(dialog, IDC_PS_PAUSE_INPUT, 65);
  };
  PlayModeSettings edited{};
  edited.PlayButton = 1;
  edited.Echo = edited.ExtMuteNeg = edited.SeamlessLoop = 1;
  edited.CreateLogFile = 0;
  edited.ExtTrigger = DIO + 2;
  edited.ExtMute = 19;
  edited.ExtPause = 65;
  // Everything is zero except the log file, which is on by default.
  PlayModeSettings defaults{};
  defaults.CreateLogFile = 1;

  const struct {
    const char* Name;
    bool Default, Edit;
    int Button;
    INT_PTR Result;
    PlayModeSettings After;
  } cases[] = {
      {"edited, OK", false, true, IDOK, 1, edited},
      {"edited, Cancel", false, true, IDCANCEL, 0, odd},
      {"Default!, Cancel", true, false, IDCANCEL, 0, defaults},
      {"Default!, edited, OK", true, true, IDOK, 1, edited},
  };
  // Puts the fields into a vector so that two settings can be compared in one check and a mismatch
  // prints the values.
  auto fields = [](const PlayModeSettings& s) {
    return std::vector<int32_t>{s.PlayButton, s.Echo, s.DisableTrigger, s.CreateLogFile, s.PlayDioNeg, s.ExtMuteNeg,
                                s.ExtPauseNeg, s.SeamlessLoop, s.ExtTrigger, s.ExtMute, s.ExtPause};
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    gPlayModeSettings = odd;
    const INT_PTR result = RunScripted(IDD_PLAYBACK_SETTINGS, PlaybackSettingsDlgProc, [&](HWND dialog) {
      EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PS_LAST_RECORDED), BST_CHECKED);
      EXPECT_EQ(Selected(dialog, IDC_PS_PAUSE_INPUT), 64);
      if (k.Default) {
        // "Default!" stores at once as well as filling the form, which is why the case that then
        // cancels still ends with the defaults.
        SendMessageA(dialog, WM_COMMAND, IDC_PS_DEFAULT, 0);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PS_SELECTED_FILE), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PS_LAST_RECORDED), BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PS_CREATE_LOG), BST_CHECKED);
        for (int box : {IDC_PS_ECHO, IDC_PS_DISABLE_TRIGGER, IDC_PS_START_INVERT, IDC_PS_MUTE_INVERT,
                        IDC_PS_PAUSE_INVERT, IDC_PS_SEAMLESS_LOOP})
          EXPECT_EQ(IsDlgButtonChecked(dialog, box), BST_UNCHECKED) << box;
        for (int list : LISTS) EXPECT_EQ(Selected(dialog, list), 0) << list;
      } else if (k.Edit) {
        // These three boxes come checked from odd and "edited" has them clear. After "Default!"
        // they are clear already, so only the other branch needs this.
        for (int box : {IDC_PS_DISABLE_TRIGGER, IDC_PS_START_INVERT, IDC_PS_PAUSE_INVERT})
          CheckDlgButton(dialog, box, BST_UNCHECKED);
      }
      if (k.Edit) edit(dialog);
      SendMessageA(dialog, WM_COMMAND, k.Button, 0);
    });
    EXPECT_EQ(result, k.Result);
    EXPECT_EQ(fields(gPlayModeSettings), fields(k.After));
  }
}

// The menu's "Settings..." leaves the housekeeping timer fast while a channel's level starts
// playback, slow otherwise.
TEST_F(PlaybackInputsTest, HousekeepingTimerPeriodFollowsTheStartInput) {
  // Items 1 to 8 are the levels of single channels; item 9, "any channel (OR)", does not count as
  // one and keeps the slow period.
  const struct {
    int Item;
    bool Fast;
  } cases[] = {{1, true}, {8, true}, {9, false}, {0, false}, {DIO, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Item);
    gPlayModeSettings = PlayModeSettings{};
    {
      // The driver has to exist before the command is sent, because SendMessage does not return
      // while the modal dialog is open.
      ModalDriver driver("Playback settings", IDOK, [&](HWND dialog) { Choose(dialog, IDC_PS_START_INPUT, k.Item); });
      SendMessageA(gMainWindow, WM_COMMAND, 153, 0);
      ASSERT_TRUE(driver.Shown());
      ASSERT_EQ(driver.Trouble(), "");
    }
    EXPECT_EQ(gPlayModeSettings.ExtTrigger, k.Item);
    // Counting begins after the dialog has closed, so ticks of the earlier period are left out.
    gControlsHousekeepingTicks = 0;
    // At least 10 ticks in 1100 ms need a period of about 110 ms or less; at most 3 need one above
    // roughly 275 ms.
    PumpMessagesFor(1100);
    if (k.Fast)
      EXPECT_GE(gControlsHousekeepingTicks, 10);
    else
      EXPECT_LE(gControlsHousekeepingTicks, 3);
  }
}

}  // namespace
