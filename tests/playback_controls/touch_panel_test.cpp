// The touch-panel playlist in the program's dialog: its buttons from the playlist file with
// the pictures and texts beside the WAV files, touched through posted pointer messages; what
// plays is heard in the rig's sink.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/main_buttons.h"
#include "engine/device_state.h"
#include "playback/playback_windows.h"
#include "resources/resource.h"
#include "settings/config_paths.h"
#include "settings/settings_blocks.h"
#include "tests/buttons/button_pixels.h"
#include "tests/playback_controls/controls_fixture.h"
#include "tests/rig/rig_support.h"
#include "tests/rig/screen_capture.h"
#include "tools/probe/probe_lib.h"

namespace {

constexpr COLORREF FACE_BLUE = RGB(0, 0, 200);
constexpr COLORREF FACE_RED = RGB(200, 0, 0);
constexpr int STOP = 15, PAUSE = 16, LOOP = 17, REPEAT = 14;

TouchPanelButton& Button(int index) { return *GetTouchPanelButton(gTouchPanelButtons, index); }

int CountColour(const Capture& capture, const RECT& area, COLORREF colour) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (capture.At(x, y) == colour) ++count;
  return count;
}

// Rows of the area that hold anything but the button's grey.
int InkedRows(const Capture& capture, const RECT& area) {
  int rows = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    RECT row{area.left, y, area.right, y + 1};
    if (CountOtherThan(capture, row, FACE_GREY) > 0) ++rows;
  }
  return rows;
}

class TouchPanelTest : public ControlsTest {
 protected:
  void TearDown() override {
    if (!configPath_.empty()) DeleteFileA(configPath_.c_str());
    ControlsTest::TearDown();
  }

  std::string AddWav(const std::string& name, int16_t value, double seconds) {
    files_.push_back(folder_ + name);
    WriteConstantWav(files_.back(), value, seconds);
    return files_.back();
  }

  // The panel with a client area of width x height beside the main window.
  void OpenPanel(int width = 640, int height = 480) {
    HWND panel = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TOUCH_PANEL_PLAYLIST),
                                    gMainWindow, TouchPanelPlaylistDlgProc, 0);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(gTouchPanelWindow, panel);
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, GetWindowLongA(panel, GWL_STYLE), FALSE, GetWindowLongA(panel, GWL_EXSTYLE));
    SetWindowPos(panel, HWND_TOP, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOACTIVATE);
    ASSERT_TRUE(PumpMessagesUntil([] { return gTouchPanelButtons != nullptr; }, 3000));
    PumpMessagesFor(100);
  }

  // A touch of the button's middle: pointer down, then up.
  void Touch(int index) {
    const TouchPanelButton& b = Button(index);
    const LPARAM at = MAKELPARAM((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
    PostWindowMessage(gTouchPanelWindow, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostWindowMessage(gTouchPanelWindow, WM_LBUTTONUP, 0, at);
    PumpMessagesFor(60);
  }

  int IndexOf(int id) {
    for (int i = 0; i < gTouchPanelButtons->Count; ++i)
      if (Button(i).Id == id) return i;
    return -1;
  }

  Capture Panel() {
    RECT client{};
    GetClientRect(gTouchPanelWindow, &client);
    return CaptureWindow(gTouchPanelWindow, client);
  }

  std::string configPath_;
};

TEST_F(TouchPanelTest, FacesAndCaptionsComeFromTheFilesBesideTheEntries) {
  const std::string a = AddWav("Grand Caf\xE9 \xFC 1.wav", 3000, 0.2);
  const std::string b = AddWav("Amsel 2.wav", 5000, 0.2);
  const std::string picture = folder_ + "Grand Caf\xE9 \xFC 1.bmp", caption = folder_ + "Grand Caf\xE9 \xFC 1.txt";
  files_.push_back(picture);
  files_.push_back(caption);
  ASSERT_TRUE(CopyFileA(ConvertToWindowsPath(TOUCH_FACE_BMP).c_str(), picture.c_str(), FALSE));
  const char text[] = "Caf\xE9 blackbird\0ignored behind the zero";
  WriteTextFile(caption, std::string(text, sizeof text - 1));
  WritePlaylist({a, b});
  ASSERT_NO_FATAL_FAILURE(OpenPanel());

  // Two entries and the four control buttons in 3 rows of 2 cells of 320 x 160.
  ASSERT_EQ(gTouchPanelButtons->Count, 6);
  const struct {
    int Id;
    const char* Text;
    HBITMAP Bitmap;  // null: compared for a picture of its own
  } expected[] = {{-1, "Caf\xE9 blackbird", nullptr}, {-2, "Amsel 2.wav", nullptr},
                  {STOP, "Stop", gMainButtons[1].Bitmap}, {PAUSE, "Pause", gMainButtons[2].Bitmap},
                  {LOOP, "Loop", gMainButtons[16].Bitmap}, {REPEAT, "Repeat", gMainButtons[13].Bitmap}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Button(i).Id, expected[i].Id);
    EXPECT_STREQ(Button(i).Text, expected[i].Text);
    if (expected[i].Bitmap) {
      EXPECT_EQ(Button(i).Bitmap, expected[i].Bitmap);
    }
    EXPECT_EQ(Button(i).Left, 6 + 320 * (i % 2));
    EXPECT_EQ(Button(i).Top, 6 + 160 * (i / 2));
    EXPECT_EQ(Button(i).Right, 314 + 320 * (i % 2));
    EXPECT_EQ(Button(i).Bottom, 154 + 160 * (i / 2));
  }
  EXPECT_STREQ(Button(0).Path, a.c_str());
  EXPECT_NE(Button(0).Bitmap, nullptr);
  EXPECT_EQ(Button(1).Bitmap, nullptr);

  const Capture capture = Panel();
  // The picture 0.6 x the button: 133 x 88 pixels of the 60 x 40 face, centred.
  const TouchPanelButton& face = Button(0);
  const int cx = (face.Left + face.Right) / 2, cy = (face.Top + face.Bottom) / 2;
  EXPECT_EQ(capture.At(cx - 30, cy), FACE_BLUE);
  EXPECT_EQ(capture.At(cx + 30, cy), FACE_RED);
  const RECT faceArea{face.Left, face.Top, face.Right, face.Bottom};
  const int blue = CountColour(capture, faceArea, FACE_BLUE), red = CountColour(capture, faceArea, FACE_RED);
  EXPECT_NEAR(blue + red, 133 * 88, 300);
  EXPECT_NEAR(blue, red, 200);
  // Its number in the small font above the picture, its text below it.
  EXPECT_GT(InkedRows(capture, RECT{cx - 20, face.Top + 10, cx + 20, cy - 44}), 6);
  EXPECT_LT(InkedRows(capture, RECT{cx - 20, face.Top + 10, cx + 20, cy - 44}), 20);
  EXPECT_GT(InkedRows(capture, RECT{face.Left + 4, face.Bottom - 24, face.Right - 4, face.Bottom - 4}), 6);
  // Without a picture: a number two thirds of the button high, and the file name.
  const TouchPanelButton& plain = Button(1);
  const RECT plainArea{plain.Left + 4, plain.Top + 4, plain.Right - 4, plain.Bottom - 26};
  EXPECT_GT(InkedRows(capture, plainArea), 50);
  EXPECT_EQ(CountColour(capture, RECT{plain.Left, plain.Top, plain.Right, plain.Bottom}, FACE_BLUE), 0);
  EXPECT_GT(InkedRows(capture, RECT{plain.Left + 4, plain.Bottom - 24, plain.Right - 4, plain.Bottom - 4}), 6);
  // Raised buttons: white bands at the top left, grey edges at the bottom right.
  EXPECT_EQ(capture.At(face.Left + 2, face.Top + 2), WHITE);
  EXPECT_EQ(capture.At(face.Right - 1, face.Bottom - 1), GRID_GREY);
}

TEST_F(TouchPanelTest, TouchingAnotherEntryPlaysItAndRepeatPlaysItAgain) {
  const std::string a = AddWav("Grand Caf\xE9 \xFC 1.wav", 6000, 2.5);
  const std::string b = AddWav("Grand Caf\xE9 \xFC 2.wav", 11000, 0.4);
  WritePlaylist({a, b});
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  SinkRecording sink;
  Touch(0);
  ASSERT_TRUE(PumpMessagesUntil([] { return gPlaybackRunning != 0; }, 3000));
  EXPECT_EQ(Button(0).State, 1);
  EXPECT_EQ(gTouchPanelCurrent, 1);
  PumpMessagesFor(600);
  Touch(1);
  EXPECT_STREQ(gPlayFilePath, b.c_str());
  EXPECT_EQ(Button(0).State, 0) << "the entry stopped keeps its highlight";
  EXPECT_EQ(Button(1).State, 1);
  EXPECT_EQ(gTouchPanelCurrent, 2);
  EXPECT_EQ(gPlayButtonDown, 1);
  ASSERT_TRUE(WaitForPlaybackEnd());
  EXPECT_EQ(Button(1).State, 0) << "the end of the file takes the highlight away";
  // Repeat plays the play file again and highlights its entry; it does not stay down itself.
  Touch(IndexOf(REPEAT));
  ASSERT_TRUE(PumpMessagesUntil([] { return gPlaybackRunning != 0; }, 3000));
  EXPECT_EQ(Button(1).State, 1);
  EXPECT_EQ(Button(IndexOf(REPEAT)).State, 0);
  ASSERT_TRUE(WaitForPlaybackEnd());
  PumpMessagesFor(300);
  const std::vector<int16_t> heard = ValuesHeard(sink.Stop());
  EXPECT_EQ(heard, (std::vector<int16_t>{6000, 11000})) << heard.size() << " values heard";
  EXPECT_EQ(gPlayButtonDown, 0);
}

// Pause from the panel silences the output and holds the file's place; the main window's
// button and the menu show it, and the menu's Pause shows on the panel.
TEST_F(TouchPanelTest, PauseSilencesTheOutputAndShowsEverywhere) {
  const std::string a = AddWav("Grand Caf\xE9 \xFC 1.wav", 9000, 6.0);
  WritePlaylist({a});
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  const int pause = IndexOf(PAUSE), stop = IndexOf(STOP);
  Touch(0);
  ASSERT_TRUE(PumpMessagesUntil([] { return gPlaybackRunning != 0; }, 3000));
  PumpMessagesFor(300);
  Touch(pause);
  EXPECT_EQ(gPauseButtonDown, 1);
  EXPECT_EQ(Button(pause).State, 1) << "Pause stays down after the touch";
  EXPECT_EQ(gMainButtons[PAUSE - 1].Down, 1);
  EXPECT_TRUE(IsMenuChecked(250));
  const MainButton& mainPause = gMainButtons[PAUSE - 1];
  RECT client{};
  GetClientRect(gMainWindow, &client);
  EXPECT_EQ(CheckButtonFace(CaptureWindow(gMainWindow, client),
                            RECT{mainPause.Left, mainPause.Top, mainPause.Right, mainPause.Bottom},
                            ReadBitmap(mainPause.Bitmap), true, 1),
            "");
  // The buffers queued before the pause play out; then only silence, at the same place.
  PumpMessagesFor(1600);
  const int64_t held = gDeviceStates[PLAYBACK_DEVICE_STATE].RemainingBytes;
  {
    SinkRecording sink;
    PumpMessagesFor(800);
    const std::vector<int16_t> paused = sink.Stop();
    ASSERT_GT(paused.size(), 48000u);
    EXPECT_EQ(LongestSilence(paused), paused.size() / 2) << "sound while paused";
  }
  EXPECT_EQ(gDeviceStates[PLAYBACK_DEVICE_STATE].RemainingBytes, held);
  // The menu's Pause releases it on the panel too, and the file goes on.
  SendMessageA(gMainWindow, WM_COMMAND, 250, 0);
  EXPECT_EQ(Button(pause).State, 0);
  EXPECT_EQ(gPauseButtonDown, 0);
  {
    SinkRecording sink;
    PumpMessagesFor(2000);
    EXPECT_EQ(ValuesHeard(sink.Stop()), (std::vector<int16_t>{9000}));
  }
  EXPECT_LT(gDeviceStates[PLAYBACK_DEVICE_STATE].RemainingBytes, held);
  // Stop ends it and comes up again after the touch.
  Touch(stop);
  EXPECT_EQ(gDeviceStates[PLAYBACK_DEVICE_STATE].SourceFile, nullptr);
  EXPECT_EQ(Button(stop).State, 0);
  EXPECT_EQ(Button(0).State, 0);
}

TEST_F(TouchPanelTest, DroppedListAndReopenedPanelReadTheFileAgain) {
  const std::string a = AddWav("a.wav", 1000, 0.1), b = AddWav("b.wav", 2000, 0.1), c = AddWav("c.wav", 3000, 0.1);
  WritePlaylist({a, b});
  ASSERT_NO_FATAL_FAILURE(OpenPanel(400, 300));
  EXPECT_EQ(gTouchPanelButtons->Count, 6);
  // A dropped ".TXT" becomes the playlist and the buttons follow it; other files are ignored.
  const std::string other = folder_ + "Abend \xFC.TXT";
  files_.push_back(other);
  WriteTextFile(other, c + "\r\n" + a + "\r\n" + b + "\r\n");
  for (const std::string& dropped : {a, other}) {
    const size_t bytes = sizeof(DROPFILES) + dropped.size() + 2;
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), dropped.c_str(), dropped.size() + 1);
    GlobalUnlock(memory);
    SendMessageA(gTouchPanelWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  }
  ASSERT_NE(gTouchPanelButtons, nullptr);
  EXPECT_STREQ(gPlaylistSettings.PlaylistFile, other.c_str());
  ASSERT_EQ(gTouchPanelButtons->Count, 7);
  EXPECT_STREQ(Button(0).Path, c.c_str());
  EXPECT_EQ(Button(3).Id, STOP);

  // OK frees the table and keeps the panel switched on; a reopened panel reads the file anew.
  gTouchPlay = 1;
  SendMessageA(gTouchPanelWindow, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(gTouchPanelWindow, nullptr);
  EXPECT_EQ(gTouchPanelButtons, nullptr);
  EXPECT_EQ(gTouchPlay, 1);
  WriteTextFile(other, b + "\r\n");
  ASSERT_NO_FATAL_FAILURE(OpenPanel(400, 300));
  ASSERT_EQ(gTouchPanelButtons->Count, 5);
  EXPECT_STREQ(Button(0).Path, b.c_str());
  // The close box switches the panel off and takes the menu's check mark.
  CheckMenuItem(GetMenu(gMainWindow), 261, MF_BYCOMMAND | MF_CHECKED);
  HWND panel = gTouchPanelWindow;
  SendMessageA(panel, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(panel));
  EXPECT_EQ(gTouchPanelWindow, nullptr);
  EXPECT_EQ(gTouchPanelButtons, nullptr);
  EXPECT_EQ(gTouchPlay, 0);
  EXPECT_FALSE(IsMenuChecked(261));
}

TEST_F(TouchPanelTest, PlacementKeysFollowTheWindow) {
  WritePlaylist({AddWav("a.wav", 1000, 0.1)});
  configPath_ = folder_ + "TOLVANE.INI";
  std::snprintf(gConfigPath, sizeof gConfigPath, "%s", configPath_.c_str());
  // Without stored keys: right of the main window, in the dialog's own size; nothing written.
  DeleteFileA(configPath_.c_str());
  HWND panel = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TOUCH_PANEL_PLAYLIST), gMainWindow,
                                  TouchPanelPlaylistDlgProc, 0);
  ASSERT_NE(panel, nullptr);
  RECT main{}, rect{};
  GetWindowRect(gMainWindow, &main);
  GetWindowRect(panel, &rect);
  EXPECT_EQ(rect.left, main.right + 7);
  EXPECT_EQ(rect.top, main.top + 8);
  EXPECT_TRUE(IsWindowVisible(panel));
  EXPECT_EQ(GetPrivateProfileIntA("Configuration", "TouchPlayypos", -1, gConfigPath), -1);
  // A move and a resize by the user are written at once.
  SetWindowPos(panel, nullptr, 640, 120, 420, 330, SWP_NOZORDER | SWP_NOACTIVATE);
  PumpMessagesFor(50);
  EXPECT_EQ(GetPrivateProfileIntA("Configuration", "TouchPlayxpos", -1, gConfigPath), 640);
  EXPECT_EQ(GetPrivateProfileIntA("Configuration", "TouchPlayypos", -1, gConfigPath), 120);
  EXPECT_EQ(GetPrivateProfileIntA("Configuration", "TouchPlaycx", -1, gConfigPath), 420);
  EXPECT_EQ(GetPrivateProfileIntA("Configuration", "TouchPlaycy", -1, gConfigPath), 330);
  SetWindowPos(panel, nullptr, 660, 140, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpMessagesFor(50);
  EXPECT_EQ(GetPrivateProfileIntA("Configuration", "TouchPlayxpos", -1, gConfigPath), 660);
  EXPECT_EQ(GetPrivateProfileIntA("Configuration", "TouchPlayypos", -1, gConfigPath), 140);
  SetWindowPos(panel, nullptr, 640, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpMessagesFor(50);
  SendMessageA(panel, WM_CLOSE, 0, 0);
  // Stored keys place it again; a width and height not stored take 100 x 200.
  WritePrivateProfileStringA("Configuration", "TouchPlaycx", nullptr, gConfigPath);
  WritePrivateProfileStringA("Configuration", "TouchPlaycy", nullptr, gConfigPath);
  panel = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TOUCH_PANEL_PLAYLIST), gMainWindow,
                             TouchPanelPlaylistDlgProc, 0);
  ASSERT_NE(panel, nullptr);
  GetWindowRect(panel, &rect);
  EXPECT_EQ(rect.left, 640);
  EXPECT_EQ(rect.top, 120);
  EXPECT_EQ(rect.right - rect.left, std::max(100, GetSystemMetrics(SM_CXMINTRACK)));
  EXPECT_EQ(rect.bottom - rect.top, 200);
  // Minimised: nothing is written, and nothing is laid out.
  ShowWindow(panel, SW_MINIMIZE);
  PumpMessagesFor(50);
  EXPECT_EQ(GetPrivateProfileIntA("Configuration", "TouchPlayxpos", -1, gConfigPath), 640);
  SendMessageA(panel, WM_CLOSE, 0, 0);
}

}  // namespace
