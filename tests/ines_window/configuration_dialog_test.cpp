// The Configuration dialog as a user works it: the device list the machine offers (the rig's
// sound cards, the simulated board, the WAV file entry) and a sound card's probed rates; what
// typed values are saved as, and the values and names it refuses with the dialog left open;
// Copy, Default; and an OK while monitoring that keeps what the engine wrote meanwhile.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "legacy/common/program_windows.h"
#include "legacy/common/text_utils.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/settings/config_file_windows.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/configuration_dialog.h"
#include "resources/ines/resource.h"
#include "tests/ines_window/ines_window_fixture.h"
#include "tests/support/dialog_controls.h"
#include "tests/support/modal_driver.h"

namespace {

// Runs the real dialog procedure modally on the test's own thread. RunDialog hands the open dialog
// to a ModalDriver, which calls the test's lambda on it and then presses a button; afterwards the
// tests compare globals such as gConfig and gMonitorSettings with what they expect. The fixture
// refills most of that shared state before a test. Message boxes and file dialogs opened by the
// dialog block the lambda that caused them, so thread timers find and answer them from inside
// their message loops.
constexpr char kCaption[] = "Configuration";

// Ends the message boxes the dialog shows and keeps their texts.
class BoxCatcher {
 public:
  // The list of texts is static and outlives a catcher, so it is emptied here; otherwise a box
  // from an earlier case would be counted again. A timer without a window is dispatched by
  // whatever message loop the thread is in, so Tick still runs while a message box blocks the code
  // that opened it.
  BoxCatcher() {
    Texts().clear();
    timer_ = SetTimer(nullptr, 0, 50, &BoxCatcher::Tick);
  }
  ~BoxCatcher() { KillTimer(nullptr, timer_); }
  // Tick is a plain callback with no pointer to an object, so the texts live in a function-local
  // static. Two catchers alive at once would share and clear the same list.
  static std::vector<std::string>& Texts() {
    static std::vector<std::string> texts;
    return texts;
  }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM) -> BOOL {
          char name[32] = "", caption[64] = "";
          GetClassNameA(window, name, sizeof name);
          GetWindowTextA(window, caption, sizeof caption);
          // Message boxes and ordinary dialogs share the window class #32770, so the caption has
          // to tell a box from the Configuration dialog underneath it. Returning TRUE moves on to
          // the next window.
          if (!IsWindowVisible(window) || std::string(name) != "#32770" || std::string(caption) != MESSAGE_CAPTION)
            return TRUE;
          std::string text;
          EnumChildWindows(
              window,
              [](HWND child, LPARAM out) -> BOOL {
                char name[32] = "", text[512] = "";
                GetClassNameA(child, name, sizeof name);
                // GetWindowTextA returns 0 for a static without text, such as an icon, so that one
                // adds nothing. Texts of several statics are joined.
                if (std::string(name) == "Static" && GetWindowTextA(child, text, sizeof text))
                  *reinterpret_cast<std::string*>(out) += text;
                return TRUE;
              },
              reinterpret_cast<LPARAM>(&text));
          Texts().push_back(text);
          // Posted so that the box closes after this callback has returned. Posted messages are
          // fetched before WM_TIMER, so the box is answered before another tick could note its
          // text twice.
          PostMessageA(window, WM_COMMAND, IDOK, 0);
          return FALSE;
        },
        0);
  }
  UINT_PTR timer_;
};

// Runs the dialog; act works it, then button ends it (if it is still open). The result is what
// the dialog ended with: IDCANCEL after an OK means the dialog stayed open.
INT_PTR RunDialog(const std::function<void(HWND)>& act, int button = IDCANCEL) {
  // The driver must exist before DialogBoxParamA, which does not return until the dialog has
  // ended.
  ModalDriver driver(kCaption, button, act, 20000);
  const INT_PTR result = DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_CONFIGURATION), InesTestWindow(),
                                        ConfigurationDlgProc, 0);
  EXPECT_EQ(driver.Trouble(), "");
  return result;
}

// CB_SETCURSEL changes the selection without telling the parent window, so the notification a
// user's click would cause is sent by hand. Without it the dialog would not react to the new
// choice.
void Choose(HWND dialog, int control, int index) {
  SendDlgItemMessageA(dialog, control, CB_SETCURSEL, index, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
}
void Type(HWND dialog, int control, const char* text) { SetDlgItemTextA(dialog, control, text); }
// Rows count from 0, so row 6 is the seventh channel. LB_SETCURSEL sends no notification either;
// SendMessageA returns after the dialog has handled it, so a following Type already works on the
// new channel's page.
void PickRow(HWND dialog, int row) {
  SendDlgItemMessageA(dialog, IDC_CFG_CHANNELS, LB_SETCURSEL, row, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CFG_CHANNELS, LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_CFG_CHANNELS)));
}

int SoundCardCount() { return static_cast<int>(std::min<UINT>(waveInGetNumDevs(), 10)); }
// Slots run through the sound cards, then the board, then the WAV file entry. With two cards they
// are 0 and 1, the board is 2 and the file entry 3.
int BoardSlot() { return SoundCardCount(); }

// WAVE_FORMAT_QUERY asks the driver about a format without opening the device, so there is no
// handle to close. Plain PCM is tried first and the extensible form second, because a driver may
// take a format in one form and refuse it in the other.
bool Accepts(UINT device, int channels, int rate, int bits) {
  WAVEFORMATEX pcm{};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  pcm.nChannels = static_cast<WORD>(channels);
  pcm.nSamplesPerSec = static_cast<DWORD>(rate);
  pcm.wBitsPerSample = static_cast<WORD>(bits);
  // One channel of 16 bits gives 2 bytes per frame, and at 44100 Hz that makes 88200 bytes per
  // second.
  pcm.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  pcm.nAvgBytesPerSec = pcm.nBlockAlign * pcm.nSamplesPerSec;
  if (waveInOpen(nullptr, device, &pcm, 0, 0, WAVE_FORMAT_QUERY) == MMSYSERR_NOERROR) return true;
  WAVEFORMATEXTENSIBLE ext{};
  ext.Format = pcm;
  ext.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
  // The bytes that WAVEFORMATEXTENSIBLE adds after WAVEFORMATEX: 2 for the samples union, 4 for
  // the channel mask and 16 for the GUID.
  ext.Format.cbSize = 22;
  ext.Samples.wValidBitsPerSample = static_cast<WORD>(bits);
  ext.SubFormat = GUID{0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
  return waveInOpen(nullptr, device, &ext.Format, 0, 0, WAVE_FORMAT_QUERY) == MMSYSERR_NOERROR;
}

class ConfigurationDialogTest : public ::testing::Test {
 protected:
  // The table test also calls this by hand between its cases. It does not itself set
  // gMonitorSettings or the interval timer, so tests that use those must prepare them.
  void SetUp() override {
    InesTestWindow();
    UseFreshConfigurationFolder("configuration_dialog");
    ApplyConfigurationDefaults(&gConfig);
    gMonitoring = 0;
    gDialogChannel = 0;
    gSelectedDeviceSlot = 0;
    // Channel 1 on the first sound card, channel 3 on the board, channel 6 active too.
    gConfig.Active[2] = gConfig.Active[5] = 1;
    gConfig.DeviceSlot[2] = static_cast<uint8_t>(BoardSlot());
    gConfig.DeviceType[2] = INES_BOARD;
    // SampleRate and SampleFormat are indexed by device slot, while Active, DeviceSlot and
    // DeviceType are indexed by channel. Channel 3 is therefore index 2, but its rate is stored
    // under BoardSlot().
    gConfig.SampleRate[BoardSlot()] = 100000;
    gConfig.SampleFormat[BoardSlot()] = 0;
    gConfig.SampleRate[0] = 44100;
  }
  void TearDown() override { gMonitoring = 0; }
};

TEST_F(ConfigurationDialogTest, DeviceListHoldsTheCardsTheBoardAndTheFileEntry) {
  // Without a card the board would take slot 0, and the rate check below would ask about a card
  // that does not exist.
  ASSERT_GE(SoundCardCount(), 1) << "the rig offers sound cards";
  std::vector<std::string> devices, inputs, rates;
  // The entries are copied while the dialog is open, since its controls are destroyed with it. The
  // default button is Cancel.
  RunDialog([&](HWND dialog) {
    devices = Entries(dialog, IDC_CFG_DEVICE);
    inputs = Entries(dialog, IDC_CFG_INPUT_DEVICE);
    rates = Entries(dialog, IDC_CFG_RATE);
  });
  std::vector<std::string> expected;
  for (int d = 0; d < SoundCardCount(); ++d) {
    WAVEINCAPSA caps{};
    waveInGetDevCapsA(d, &caps, sizeof caps);
    char text[128];
    // The version word holds the major number in its high byte and the minor in its low byte, so
    // 0x050A reads "5.10".
    std::snprintf(text, sizeof text, "%d %s %u.%u", d, caps.szPname, (caps.vDriverVersion >> 8) & 0xFF,
                  caps.vDriverVersion & 0xFF);
    expected.push_back(text);
  }
  expected.push_back(std::to_string(BoardSlot()) + " ines DAQ DAQ516");
  expected.push_back("WAV File");
  EXPECT_EQ(devices, expected);
  EXPECT_EQ(inputs, expected);

  // The first card's rates: those its driver takes for one 16-bit channel, and the slot's own.
  std::vector<std::string> accepted;
  for (int rate : {4000,   5500,   6000,   8000,   11025,  12000,  16000,  22050,  24000,  32000,  44100,
                   48000,  50000,  62500,  64000,  75000,  88200,  96000,  100000, 125000, 150000, 166666,
                   176400, 187500, 192000, 200000, 214285, 250000, 300000, 375000, 384000, 500000, 750000})
    if (Accepts(0, 1, rate, 16)) accepted.push_back(std::to_string(rate));
  ASSERT_FALSE(accepted.empty());
  // The slot's own rate is expected even if the driver refuses it, and then at the end instead of
  // in numeric order: 8000 and 48000 accepted would give 8000, 48000, 44100.
  if (std::find(accepted.begin(), accepted.end(), "44100") == accepted.end()) accepted.push_back("44100");
  EXPECT_EQ(rates, accepted);
}

TEST_F(ConfigurationDialogTest, TypedValuesAreSavedAsTheLoaderWouldTakeThem) {
  struct Case {
    const char* What;
    int Row;
    std::function<void(HWND)> Work;
    std::function<bool()> Saved;  // checked in gConfig after OK
    const char* Refused;          // the field the message names; null when OK ends the dialog
  };
  const int board = BoardSlot();
  // Row 0 is channel 1 on a sound card and row 2 is channel 3 on the board, so the typed rate and
  // input range cases use row 2. For a refused value, Saved checks that the field still holds what
  // it had before, such as a hold time of 1.
  const Case cases[] = {
      {"a pre-trigger over a minute is one minute", 0, [](HWND d) { Type(d, IDC_CFG_PRETRIGGER, "75"); },
       [] { return gConfig.Pretrigger[0] == 60; }, nullptr},
      {"a pre-trigger below it is kept", 0, [](HWND d) { Type(d, IDC_CFG_PRETRIGGER, "2.5"); },
       [] { return gConfig.Pretrigger[0] == 2.5f; }, nullptr},
      {"the band in kHz is saved in Hz", 0,
       [](HWND d) {
         Type(d, IDC_CFG_FREQ_LOW, "12.5");
         Type(d, IDC_CFG_FREQ_HIGH, "95");
       },
       [] { return gConfig.TriggerFreqLow[0] == 12500 && gConfig.TriggerFreqHigh[0] == 95000; }, nullptr},
      {"the entropy percentage is a fraction", 0, [](HWND d) { Type(d, IDC_CFG_ENTROPY, "40"); },
       [] { return std::abs(gConfig.EntropyLimit[0] - 0.4f) < 1e-6f; }, nullptr},
      {"a typed board rate that is no list entry is kept", 2,
       [](HWND d) {
         Type(d, IDC_CFG_RATE, "123456");
         // Setting a combo box's text from code does not raise CBN_EDITCHANGE, so it is sent here
         // as typing would.
         SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_CFG_RATE, CBN_EDITCHANGE), 0);
       },
       [board] { return gConfig.SampleRate[board] == 123456; }, nullptr},
      {"the board's input range in volts is saved in mV", 2,
       [](HWND d) { Choose(d, IDC_CFG_GAIN, 12); /* "2.5" */ },
       [] { return gConfig.Gain[2] == 2500; }, nullptr},
      {"the interval timer in minutes is saved in seconds", 0,
       [](HWND d) {
         // The period is stored in seconds whatever the unit: 2.5 minutes become 150, with unit 1
         // saved beside it.
         Choose(d, IDC_CFG_TRIGGER, 25);
         Choose(d, IDC_CFG_INTERVAL_UNIT, 1);
         Type(d, IDC_CFG_INTERVAL, "2.5");
       },
       [] { return gIntervalTimerPeriod == 150 && gIntervalTimerUnit == 1 && gConfig.TriggerSource[0] == 25; },
       nullptr},
      {"a negative hold time", 0, [](HWND d) { Type(d, IDC_CFG_HOLD, "-1"); },
       [] { return gConfig.HoldTime[0] == 1; }, "Hold time:"},
      {"an entropy over 100 %", 0, [](HWND d) { Type(d, IDC_CFG_ENTROPY, "140"); },
       [] { return std::abs(gConfig.EntropyLimit[0] - 0.35f) < 1e-6f; }, "Entropy <"},
      {"a board rate over 1 MHz", 2,
       [](HWND d) { Type(d, IDC_CFG_RATE, "2000000"); },
       [board] { return gConfig.SampleRate[board] == 100000; }, "Sampling rate:"},
      {"a spectrogram contrast over 100 %", 0, [](HWND d) {
         Choose(d, IDC_CFG_DISPLAY, 2);
         Type(d, IDC_CFG_CONTRAST, "250");
       },
       [] { return gConfig.DispSpectrogramContrast == 40 && gConfig.Display == DISPLAY_SPECTROGRAM; }, "Contrast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // gtest calls SetUp once per test, not per table row, so without this call a case would
    // inherit the values saved by the one before.
    SetUp();
    // Start values that differ from the 150 seconds and unit 1 of the interval case, so that case
    // cannot pass on leftovers.
    gIntervalTimerPeriod = 3600;
    gIntervalTimerUnit = 0;
    // Must be set before the dialog opens, since the cases do not pick a row themselves.
    gDialogChannel = static_cast<uint8_t>(c.Row);
    BoxCatcher boxes;
    const INT_PTR result = RunDialog(
        [&](HWND dialog) {
          c.Work(dialog);
          Press(dialog, IDOK);
        },
        IDCANCEL);
    if (c.Refused) {
      EXPECT_EQ(result, IDCANCEL) << "the dialog stays open";
      // An assertion that ends the test, because the next check reads element 0. One refused OK
      // has to give exactly one message.
      ASSERT_EQ(BoxCatcher::Texts().size(), 1u);
      EXPECT_NE(BoxCatcher::Texts()[0].find(std::string("\"") + c.Refused + "\""), std::string::npos)
          << BoxCatcher::Texts()[0];
    } else {
      EXPECT_EQ(result, IDOK);
      // The streamed text is evaluated when the check fails, which means the list is not empty, so
      // element 0 exists whenever it is read.
      EXPECT_TRUE(BoxCatcher::Texts().empty()) << BoxCatcher::Texts()[0];
    }
    EXPECT_TRUE(c.Saved());
  }
}

TEST_F(ConfigurationDialogTest, TwoChannelsOfOneNameKeepTheDialogOpen) {
  // Neither of the two is active: the names are folders all the same.
  CopyText(gConfig.Name[3], sizeof gConfig.Name[3], "Roost");
  BoxCatcher boxes;
  const INT_PTR result = RunDialog([](HWND dialog) {
    // The first "Roost" is already in the live record when the dialog opens, at index 3. The
    // second is typed on the page of index 6, so the clash exists in the dialog's edited values
    // alone.
    PickRow(dialog, 6);
    Type(dialog, IDC_CFG_NAME, "Roost");
    Press(dialog, IDOK);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(BoxCatcher::Texts(), std::vector<std::string>{"Use unique channel names!"});
  EXPECT_STREQ(gConfig.Name[6], "channel7") << "nothing reaches the live record";
}

TEST_F(ConfigurationDialogTest, CopyGoesToTheActiveChannelsAndDefaultResetsThePage) {
  // The source is index 4, with mode 3 and a time constant of 0.02. Index 0 gets 0.005, so a
  // copied time constant would show.
  gMonitorSettings[4].Mode = 3;
  gMonitorSettings[4].TimeConstant = 0.02f;
  gMonitorSettings[0].TimeConstant = 0.005f;
  gConfig.SampleRate[PLAYBACK_SLOT] = 8000;
  // From channel 5, itself inactive.
  EXPECT_EQ(RunDialog(
                [](HWND dialog) {
                  PickRow(dialog, 4);
                  Type(dialog, IDC_CFG_LEVEL, "33");
                  Type(dialog, IDC_CFG_HOLD, "2");
                  Press(dialog, IDC_CFG_COPY);
                },
                IDOK),
            IDOK);
  for (int ch : {0, 2, 5}) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(gConfig.TriggerLevel[ch], 33);
    EXPECT_EQ(gConfig.HoldTime[ch], 2);
    EXPECT_EQ(gMonitorSettings[ch].Mode, 3);
  }
  EXPECT_EQ(gConfig.TriggerLevel[1], 10) << "inactive channels are no copy target";
  EXPECT_EQ(gMonitorSettings[0].TimeConstant, 0.005f) << "the time constant stays the channel's own";
  EXPECT_EQ(gConfig.SampleRate[5], gConfig.SampleRate[0]);
  EXPECT_EQ(gConfig.SampleRate[PLAYBACK_SLOT], 8000) << "the playback slot is no copy target";
  // The fixture leaves the monitor settings alone, so the modes that Copy spread are cleared here
  // for later tests.
  for (int ch = 0; ch < CHANNEL_COUNT; ++ch) gMonitorSettings[ch].Mode = 0;

  // Starts from the state the first dialog saved: the level of index 0 has to go from 33 back to
  // 10, and index 2 loses both its active mark and its board slot.
  EXPECT_EQ(RunDialog([](HWND dialog) { Press(dialog, IDC_CFG_DEFAULT); }, IDOK), IDOK);
  EXPECT_EQ(gConfig.Active[2], 0);
  EXPECT_EQ(gConfig.DeviceSlot[2], 0);
  EXPECT_EQ(gConfig.TriggerLevel[0], 10);
}

TEST_F(ConfigurationDialogTest, OkWhileMonitoringKeepsWhatTheEngineWroteMeanwhile) {
  gMonitoring = 1;
  gConfig.FileNumber[0] = 41;
  gConfig.TriggerFreqLow[5] = 15000;
  bool numberLocked = true;
  EXPECT_EQ(RunDialog(
                [&](HWND dialog) {
                  numberLocked = !Enabled(dialog, IDC_CFG_FILE_NUMBER);
                  // Two recordings close and a band is dragged while the page is open.
                  gConfig.FileNumber[0] += 2;
                  // Written straight into the live record from inside the open dialog, in the
                  // engine's place. Writing back a copy taken when the dialog opened would restore
                  // 15000 and the file number 41.
                  gConfig.TriggerFreqLow[5] = 18000;
                  Type(dialog, IDC_CFG_LEVEL, "12");
                },
                IDOK),
            IDOK);
  EXPECT_TRUE(numberLocked);
  EXPECT_EQ(gConfig.FileNumber[0], 43) << "the next recording never takes a kept file's number";
  EXPECT_EQ(gConfig.TriggerFreqLow[5], 18000);
  EXPECT_EQ(gConfig.TriggerLevel[0], 12);
}

TEST_F(ConfigurationDialogTest, AWavFileChosenThroughTheFileEntryBecomesTheChannelsInput) {
  const std::filesystem::path folder = UseFreshConfigurationFolder("configuration_wav");
  // The name holds spaces and a non-ASCII byte. The space after \xE9 also ends the escape, which
  // would otherwise take in following hex digits.
  const std::string wav = (folder / "Grand Caf\xE9 pips.wav").string();
  {
    // 0.1 s of 16-bit mono silence at 22050 Hz.
    const uint32_t data = 4410;
    // The stream lives in this inner block, so the file is flushed and closed before the dialog
    // reads it.
    std::ofstream out(wav, std::ios::binary);
    auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk, 8 for
    // the data header and 4410 of data make 4446.
    put32(36 + data);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(1);
    put32(22050);
    put32(44100);
    put16(2);
    put16(16);
    out.write("data", 4);
    put32(data);
    out.write(std::string(data, '\0').data(), data);
  }
  // The timer callback below is a lambda without captures, so it can reach the path through a
  // static but not through a local.
  static std::string chosen;
  chosen = wav;
  const int wavSlot = BoardSlot() + 1;
  std::vector<std::string> rates, formats, devices;
  bool rateLocked = false;
  EXPECT_EQ(RunDialog(
                [&](HWND dialog) {
                  Choose(dialog, IDC_CFG_DEVICE, wavSlot);
                  Choose(dialog, IDC_CFG_INPUT_DEVICE, wavSlot);
                  // Started before the button press, because Press does not return while the Open
                  // dialog is up. Ticks before that dialog is visible do nothing.
                  const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
                    HWND open = FindWindowA("#32770", "Open");
                    if (!open || !IsWindowVisible(open)) return;
                    TypeFileName(open, chosen);
                    PostMessageA(open, WM_COMMAND, IDOK, 0);
                  });
                  Press(dialog, IDC_CFG_WAV_FILE);
                  KillTimer(nullptr, timer);
                  rates = Entries(dialog, IDC_CFG_RATE);
                  formats = Entries(dialog, IDC_CFG_FORMAT);
                  devices = Entries(dialog, IDC_CFG_DEVICE);
                  rateLocked = !Enabled(dialog, IDC_CFG_RATE);
                },
                IDOK),
            IDOK);
  EXPECT_EQ(std::string(gConfig.WavSourcePath[wavSlot]), wav);
  EXPECT_EQ(gConfig.DeviceSlot[0], wavSlot);
  EXPECT_EQ(gConfig.DeviceType[0], WAV_FILE);
  EXPECT_EQ(gConfig.SampleRate[wavSlot], 22050);
  EXPECT_EQ(gConfig.SampleFormat[wavSlot], 1);
  EXPECT_EQ(rates, std::vector<std::string>{"22050"});
  EXPECT_EQ(formats, std::vector<std::string>{"16 bit"});
  EXPECT_TRUE(rateLocked);
  ASSERT_FALSE(devices.empty());
  // The entry shows the name without its folder; the + 1 skips the last backslash.
  EXPECT_EQ(devices.back(), "File : " + wav.substr(wav.find_last_of('\\') + 1));
}

// Answers the next common file dialog of this caption with a path.
class FileDialogAnswer {
 public:
  // Caption and path are stored before the timer starts, since the callback reads them. They are
  // static and shared, so two answers must not be alive at the same time.
  FileDialogAnswer(const char* caption, const std::string& path) {
    Caption() = caption;
    Path() = path;
    timer_ = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
      HWND dialog = FindWindowA("#32770", Caption().c_str());
      if (!dialog || !IsWindowVisible(dialog)) return;
      TypeFileName(dialog, Path());
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
  }
  ~FileDialogAnswer() { KillTimer(nullptr, timer_); }

 private:
  static std::string& Caption() {
    static std::string caption;
    return caption;
  }
  static std::string& Path() {
    static std::string path;
    return path;
  }
  UINT_PTR timer_;
};

TEST_F(ConfigurationDialogTest, SaveAsThenOpenBringsThePageBack) {
  const std::filesystem::path folder = UseFreshConfigurationFolder("configuration_save_as");
  const std::string file = (folder / "Nacht 2026.ini").string();
  std::string reopened;
  EXPECT_EQ(RunDialog(
                [&](HWND dialog) {
                  Type(dialog, IDC_CFG_LEVEL, "27");
                  {
                    FileDialogAnswer answer("Save As", file);
                    Press(dialog, IDC_CFG_SAVE_AS);
                  }
                  // A different level is typed between saving and opening, so the 27 read back can
                  // come from the file and not from what was left in the field.
                  Type(dialog, IDC_CFG_LEVEL, "5");
                  {
                    FileDialogAnswer answer("Open", file);
                    Press(dialog, IDC_CFG_OPEN);
                  }
                  reopened = Text(dialog, IDC_CFG_LEVEL);
                },
                IDOK),
            IDOK);
  EXPECT_EQ(std::string(gConfigPath), file);
  // Compares the first five characters, so further decimals in the stored number do not matter.
  EXPECT_EQ(ProfileValue("Configuration", "fpegel0").substr(0, 5), "27.00");
  EXPECT_EQ(reopened, "27");
  EXPECT_EQ(gConfig.TriggerLevel[0], 27);
  char caption[256] = "";
  GetWindowTextA(InesTestWindow(), caption, sizeof caption);
  EXPECT_NE(std::string(caption).find("(Nacht 2026.ini)"), std::string::npos) << caption;
}

}  // namespace
