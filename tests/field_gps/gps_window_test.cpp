// The GPS window and the GPS Settings dialog under Xvfb: the window made by opening the GPS
// input, its texts and picture read with the probe, its place, its clicks and its ways to
// close; the dialog driven as a user would; the port scan over stand-in receivers behind pty
// pairs linked as COM ports of the rig's prefix.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "field/gps_settings_rules.h"
#include "field/gps_window_texts.h"
#include "tests/field_gps/gps_fixture.h"
#include "tests/field_gps/gps_window_fixture.h"
#include "tests/probe/png_reader.h"
#include "tests/rig/rig_support.h"
#include "tests/support/dialog_controls.h"
#include "tests/support/scripted_dialog.h"
#include "tools/probe/probe_lib.h"

namespace {

using namespace gps_window_test;

// Drives the real GPS window and the real settings dialog, with the globals saved and put back by
// the shared fixture. Window tests open the input on a fake port, write gGpsState or send
// messages, then read the result from the window, its picture or the INI files. Dialog tests run a
// script against dialog 164 and compare gGpsSettings before and after. Scan tests leave the fake
// port out and start a receiver process behind a COM port. Windows and reader threads are global,
// so a test that opens several ends each before the next.
constexpr char kNotFound[] =
    "GPS receiver not found! The GPS receiver communication option has therefore been deactivated.";

// The window's texts by control, as the probe reads them from outside.
std::map<int, std::string> ChildTexts(HWND window) {
  std::map<int, std::string> texts;
  // Keyed by control number, so the tests can look texts up with at(), which throws if the window
  // lacks the control.
  for (const ChildText& child : ListChildTexts(window)) texts[child.Id] = child.Text;
  return texts;
}

// IsWindowVisible also looks at the parents, so this is true only while the GPS window itself is
// shown.
bool Visible(HWND window, int control) { return IsWindowVisible(GetDlgItem(window, control)) != FALSE; }

// Screen coordinates of the window with its border, which is also the form in which its place is
// saved.
RECT Frame(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

class GpsWindowTest : public GpsWindowsTest {
 protected:
  void SetUp() override {
    // This must come first: it saves the globals and sets defaults, which would overwrite the port
    // hooks and flags chosen below.
    GpsWindowsTest::SetUp();
    UseFakePort(true);
    gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::SATELLITE_DETAILS;
  }
  // Opening the GPS input makes the window.
  HWND Open() {
    // The last argument 0 asks for the window as well; the reader passes 1 when it reconnects. The
    // fake port ignores the port number and the rate.
    EXPECT_EQ(OpenGpsPort(nullptr, 3, 4800, 0), 1);
    HWND window = gGpsWindow;
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(window && IsWindowVisible(window));
    return window;
  }
};

TEST_F(GpsWindowTest, OpeningTheInputMakesOneWindowTheReaderNone) {
  HWND window = Open();
  EXPECT_EQ(Caption(window), "GPS");
  // The result 1 means the port is open. Opening again while the window exists must not make a
  // second one.
  EXPECT_EQ(OpenGpsPort(nullptr, 3, 4800, 0), 1);
  EXPECT_EQ(gGpsWindow, window) << "a second opening keeps the window";
  // The reader's reconnection opens without a window.
  EndGpsWindow();
  EXPECT_FALSE(IsWindow(window)) << "ended means gone, not hidden";
  EXPECT_EQ(OpenGpsPort(nullptr, 3, 4800, 1), 1);
  EXPECT_EQ(gGpsWindow, nullptr);
  // With the input switched off the port still opens and returns 1, so the missing window comes
  // from the flag and not from a failed port.
  gGpsSettings.SetupFlags &= ~GpsSetupFlags::ENABLED;
  EXPECT_EQ(OpenGpsPort(nullptr, 3, 4800, 0), 1);
  EXPECT_EQ(gGpsWindow, nullptr) << "no window while the input is off";
}

TEST_F(GpsWindowTest, TextsCaptionAndFixPicture) {
  TestClock clock;
  clock.UseOffset(120);
  HWND window = Open();
  // The texts list only the controls worth checking in that row. The coordinates, such as 48.125
  // and -11.5, are exact in binary, so six decimals show them without rounding noise. In the
  // second row the mode text stays 3D while the picture already reports the lost fix.
  struct Case {
    const char* name;
    bool service;
    int portResult, fixValid, fixMode;
    float latitude, longitude, elevation, precision;
    uint8_t talker;
    std::map<int, std::string> texts;
    const char* caption;
    int picture;
  } cases[] = {
      {"receiver with a 3-D fix", false, 1, 1, 3, 48.125f, -11.5f, 545.4f, 2.345f, 'N',
       {{IDC_GPS_LATITUDE, "48.125000"}, {IDC_GPS_LONGITUDE, "-11.500000"}, {IDC_GPS_STATUS, "2026-05-04 23:30:15"},
        {IDC_GPS_PRECISION, "dop:2.3 m"}, {IDC_GPS_ELEVATION, "ele:545 m"}, {IDC_GPS_FIX_MODE, "3D"}},
       "GNSS", IDC_GPS_FIX_3D},
      {"the fix lost", false, 1, 0, 3, 48.125f, -11.5f, 545.4f, 12.6f, 'P',
       {{IDC_GPS_PRECISION, "dop:13 m"}, {IDC_GPS_FIX_MODE, "3D"}}, "GPS", IDC_GPS_NO_FIX},
      {"port error", false, 0, 0, 1, 0, 0, 0, 0, 0,
       {{IDC_GPS_LATITUDE, "?"}, {IDC_GPS_LONGITUDE, "?"}, {IDC_GPS_STATUS, "com port error!"},
        {IDC_GPS_PRECISION, "dop:?"}, {IDC_GPS_ELEVATION, "ele:? m"}, {IDC_GPS_FIX_MODE, "?"}},
       "GPS : no data", IDC_GPS_NO_FIX},
      {"service not started", true, -5, 0, 0, 0, 0, 0, 0, 0,
       {{IDC_GPS_STATUS, "Lokavant.exe err!"}, {IDC_GPS_PRECISION, "err:?"}}, "GPS : no data", IDC_GPS_NO_FIX},
      {"service without access", true, -2, 0, 0, 0, 0, 0, 0, 0, {{IDC_GPS_STATUS, "Access denied!"}},
       "GPS : no data", IDC_GPS_NO_FIX},
      {"service with a 2-D fix", true, 1, 1, 2, 59.5f, 18.0f, 30.0f, 500.0f, 1,
       {{IDC_GPS_STATUS, "2026-05-04 23:30:15"}, {IDC_GPS_PRECISION, "err:500 m"}, {IDC_GPS_FIX_MODE, "2D"}},
       "Location API", IDC_GPS_FIX_2D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // LOCATION_HELPER alone switches the window between the receiver's and the service's wording,
    // for example dop to err.
    gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | (c.service ? GpsSetupFlags::LOCATION_HELPER : 0u);
    GpsState& g = gGpsState;
    g.PortResult = c.portResult;
    g.FixTime = UtcFileTime(2026, 5, 4, 21, 30, 15);
    g.FixValid = c.fixValid;
    g.FixMode = static_cast<uint8_t>(c.fixMode);
    g.Latitude = c.latitude;
    g.Longitude = c.longitude;
    g.Elevation = c.elevation;
    g.Precision = c.precision;
    g.FixTalker = c.talker;
    // Called directly, so the test needs no reader thread that could change gGpsState between
    // writing it and reading the texts.
    UpdateGpsWindow(window);
    const std::map<int, std::string> shown = ChildTexts(window);
    for (const auto& [id, text] : c.texts) EXPECT_EQ(shown.at(id), text) << id;
    EXPECT_EQ(GetWindowCaption(window), c.caption);
    // Going over all three pictures proves that exactly one is shown and that the one of the row
    // before has been hidden.
    for (int picture : {IDC_GPS_FIX_3D, IDC_GPS_FIX_2D, IDC_GPS_NO_FIX})
      EXPECT_EQ(Visible(window, picture), picture == c.picture) << picture;
  }
}

// Light grey, the grey of used bars, and the dark grey of used satellites' numbers.
struct Pixels {
  // Only a reference: the image must live longer than this object.
  const PngImage& image;
  // Three bytes a pixel, rows one after another without filling. In an image 150 wide, the pixel
  // at 2, 1 starts at byte (150 + 2) x 3 = 456. The point is not checked, so it must lie inside
  // the image.
  const uint8_t* At(int x, int y) const { return &image.Pixels[(size_t(y) * image.Width + x) * 3]; }
  bool Is(int x, int y, uint8_t grey) const {
    const uint8_t* p = At(x, y);
    return p[0] == grey && p[1] == grey && p[2] == grey;
  }
  // Pixels of the box around a number's place that pass the test.
  template <typename Test>
  int CountAround(int x, int y, Test test) const {
    // The box is 19 pixels wide around x but reaches 14 down from y, because y is the top of the
    // number and not its middle.
    int count = 0;
    for (int yy = y; yy < y + 14 && yy < int(image.Height); ++yy)
      for (int xx = x - 9; xx <= x + 9; ++xx) {
        // A number near the edge has part of its box outside the picture; those places are skipped
        // so that At stays within the data.
        if (xx < 0 || yy < 0 || xx >= int(image.Width)) continue;
        const uint8_t* p = At(xx, yy);
        if (test(p)) ++count;
      }
    return count;
  }
  // No lighter than 100.
  int DarkAround(int x, int y) const {
    // All three channels have to be dark, which leaves out the greys 128 and 192 that the window
    // also uses.
    return CountAround(x, y, [](const uint8_t* p) { return p[0] <= 100 && p[1] <= 100 && p[2] <= 100; });
  }
  int GreyAround(int x, int y, uint8_t grey) const {
    return CountAround(x, y, [grey](const uint8_t* p) { return p[0] == grey && p[1] == grey && p[2] == grey; });
  }
};

TEST_F(GpsWindowTest, SatellitesInTheLabelsAndOnTheScreen) {
  HWND window = Open();
  GpsState& g = gGpsState;
  // Five satellites are filled in below but only four counted, so the last must appear neither in
  // the labels nor in the sky.
  g.SatelliteCount = 4;
  // The values are number, elevation, azimuth, signal and whether it is used.
  g.Satellites[0] = {5, 0, 90, 60, 1};    // east on the horizon, used, full bar
  g.Satellites[1] = {0, 40, 200, 60, 0};  // no number yet: not drawn, hollow bar
  g.Satellites[2] = {12, 90, 0, 15, 1};   // overhead, no bar height
  g.Satellites[3] = {20, 30, 180, 40, 0}; // south, not used: a lighter number
  g.Satellites[4] = {31, 10, 270, 50, 1}; // beyond the count
  g.SatelliteTalker = 'L';
  // SWP_NOSIZE makes the two zeros for the size count for nothing; the window only moves.
  SetWindowPos(window, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  UpdateWindow(window);
  // The condition is never true, so this simply handles messages for 200 ms and lets pending
  // painting finish.
  PumpMessagesUntil([] { return false; }, 200);
  UpdateGpsWindow(window);

  const std::map<int, std::string> texts = ChildTexts(window);
  // The satellite without a number has a dot, while the places from the fifth on are empty,
  // including the one where satellite 31 is stored.
  const std::vector<std::string> expected = {"5", ".", "12", "20", "", "", "", "", "", "", "", ""};
  for (int k = 0; k < GPS_SATELLITE_LABELS; ++k) EXPECT_EQ(texts.at(IDC_GPS_FIRST_LABEL + k), expected[k]) << k;

  HWND area = GetDlgItem(window, IDC_GPS_SKY);
  RECT client{};
  GetClientRect(area, &client);
  // A client rectangle starts at 0, 0, so right and bottom are the width and the height.
  const int w = client.right, height = client.bottom;
  const std::string png = folder_ + "sky.png";
  std::string error;
  ASSERT_TRUE(CaptureWindowToPng(area, png.c_str(), true, &error)) << error;
  PngImage image;
  ASSERT_TRUE(ReadPngFile(png.c_str(), &image, &error)) << error;
  ASSERT_EQ(int(image.Width), w);
  const Pixels pixels{image};
  int x = 0, y = 0;
  // The place comes from the same function the geometry tests check with fixed numbers, so this
  // test only has to find the number drawn there.
  GpsSkyPlotPosition(w, 0, 90, &x, &y);
  EXPECT_GT(pixels.DarkAround(x, y), 3) << "satellite 5 east on the horizon at " << x << "," << y;
  GpsSkyPlotPosition(w, 0, 270, &x, &y);
  EXPECT_EQ(pixels.DarkAround(x, y), 0) << "nothing in the west, where satellite 31 (beyond the count) would be";
  GpsSkyPlotPosition(w, 90, 0, &x, &y);
  EXPECT_GT(pixels.DarkAround(x, y), 3) << "satellite 12 overhead";
  GpsSkyPlotPosition(w, 30, 180, &x, &y);
  // Its grey of 128 is above the limit of 100 for dark. The next check then proves that it was
  // drawn at all.
  EXPECT_EQ(pixels.DarkAround(x, y), 0) << "satellite 20, not used, is drawn lighter";
  EXPECT_GT(pixels.GreyAround(x, y, 128), 3) << "satellite 20 in the south";
  // The bars: the used one filled grey up to 45 pixels, the unused one hollow.
  int left = 0, right = 0;
  const int strip = GpsBarStripHeight(w, height);
  GpsSignalBarSpan(w, 0, &left, &right);
  EXPECT_TRUE(pixels.Is((left + right) / 2, height - 5, 128));
  // The lowest 2 pixels lie below the bar and a signal of 60 gives its full height, so this point
  // is 3 pixels under the bar's top edge. The check above looks near its foot; together they show
  // it filled from end to end.
  EXPECT_TRUE(pixels.Is((left + right) / 2, height - 2 - GpsSignalBarHeight(60, strip) + 3, 128));
  GpsSignalBarSpan(w, 1, &left, &right);
  // Inside the hollow bar the ground's light grey shows, at the same height where the used bar was
  // 128.
  EXPECT_TRUE(pixels.Is((left + right) / 2, height - 5, 192)) << "hollow";
  EXPECT_TRUE(pixels.Is(w - 3, 3, 192)) << "light grey ground";
}

TEST_F(GpsWindowTest, PlacedFromTheSavedPositionClampedOrBesideTheMainWindow) {
  // Each window costs 2 s to hide under Xvfb: two cases.
  struct Case {
    const char* saved;  // "x y", or "" for none
    int x, y;
  } cases[] = {{"1200 6000", 1280 - 170 - 7, 0}, {"", 622, 208}};  // a 1280 x 1024 screen
  // A popup without a border has exactly the size given. Its right edge is 100 + 515 = 615; the
  // window expected in the second case stands 7 pixels further, at 622, and 8 below its top, at
  // 208.
  HWND main = CreateWindowA("STATIC", "main", WS_POPUP | WS_VISIBLE, 100, 200, 515, 260, nullptr, nullptr, nullptr, nullptr);
  gMainWindow = main;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    // The window writes its place when it is moved, so the file of the case before would otherwise
    // decide where this one appears.
    DeleteFileA(gConfigPath);
    int x = 0, y = 0;
    // An empty text yields no numbers, so nothing is written and the place beside the main window
    // is used. In the first case x = 1200 is pulled back to 1280 - 170 - 7 = 1103.
    if (std::sscanf(c.saved, "%d %d", &x, &y) == 2) {
      WritePrivateProfileStringA("Configuration", "gpsxpos", std::to_string(x).c_str(), gConfigPath);
      WritePrivateProfileStringA("Configuration", "gpsypos", std::to_string(y).c_str(), gConfigPath);
    }
    HWND window = Open();
    EXPECT_EQ(Frame(window).left, c.x);
    EXPECT_EQ(Frame(window).top, c.y);
    // The window of the last case stays open, because the move below needs one.
    if (c.saved[0]) EndGpsWindow();
  }
  // Moving writes the place at once.
  SetWindowPos(gGpsWindow, nullptr, 321, 123, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Read while the window is still open, so the values cannot come from closing it. The -1 would
  // show a missing entry.
  EXPECT_EQ(GetPrivateProfileIntA("Configuration", "gpsxpos", -1, gConfigPath), 321);
  EXPECT_EQ(GetPrivateProfileIntA("Configuration", "gpsypos", -1, gConfigPath), 123);
  EndGpsWindow();
  // Cleared before the window is destroyed, so that the global does not keep a dead handle.
  gMainWindow = nullptr;
  DestroyWindow(main);
}

TEST_F(GpsWindowTest, LeftClickShowsOrHidesTheSatellites) {
  // Replaces the fixture's flags, which have the satellites shown, so that the first click has to
  // show them.
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED;
  HWND window = Open();
  auto bottomOf = [&](int control) {
    RECT r{};
    GetWindowRect(GetDlgItem(window, control), &r);
    return r.bottom;
  };
  // The same rule as in the geometry tests, taken from the real controls: the bottom of the last
  // item shown plus 9, less the window's top. This way the test does not depend on the size of the
  // font.
  const int small = bottomOf(IDC_GPS_STATUS) + 9 - Frame(window).top;
  const int large = bottomOf(IDC_GPS_FIRST_LABEL) + 9 - Frame(window).top;
  // If both heights were equal, the comparisons after the clicks would prove nothing.
  ASSERT_LT(small, large);
  EXPECT_EQ(Frame(window).bottom - Frame(window).top, small);
  // SendMessage returns only after the window has handled the click, so flag and size can be
  // checked at once.
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
  EXPECT_TRUE(gGpsSettings.SetupFlags & GpsSetupFlags::SATELLITE_DETAILS);
  EXPECT_EQ(Frame(window).bottom - Frame(window).top, large);
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
  EXPECT_FALSE(gGpsSettings.SetupFlags & GpsSetupFlags::SATELLITE_DETAILS);
  EXPECT_EQ(Frame(window).bottom - Frame(window).top, small);
  // The location service has no satellites to show.
  gGpsSettings.SetupFlags |= GpsSetupFlags::LOCATION_HELPER;
  FitGpsWindow(window, 1);
  EXPECT_EQ(Frame(window).bottom - Frame(window).top, small);
}

TEST_F(GpsWindowTest, EnterEscapeAndTheCloseBox) {
  // The three ways to close differ in what goes on. Enter closes only the window, Escape also ends
  // the reader and asks the location program to exit, and the close box switches the input off as
  // well.
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    bool enabledAfter, readerAfter, exitAsked;
  } cases[] = {
      {"Enter", WM_COMMAND, IDOK, true, true, false},
      {"Escape", WM_COMMAND, IDCANCEL, true, false, true},
      {"close box", WM_CLOSE, 0, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED;
    HWND window = Open();
    HANDLE reader = StartGpsReaderThread();
    ASSERT_NE(reader, nullptr);
    // A running location program's file.
    DeleteFileA(exchange_.c_str());
    // The file is made afresh for each case, so an exit entry found later was written by this way
    // of closing.
    WritePrivateProfileStringA("State", "tickcount", "4711", exchange_.c_str());
    SendMessageA(window, c.message, c.wParam, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(gGpsWindow, nullptr);
    EXPECT_EQ((gGpsSettings.SetupFlags & GpsSetupFlags::ENABLED) != 0, c.enabledAfter);
    // With the input switched off the reader ends by itself a little later, so the test waits up
    // to 5 seconds for it before looking at the thread.
    if (!c.enabledAfter) PumpMessagesUntil([] { return gGpsState.ReaderRunning == 0; }, 5000);
    // A wait of 0 that times out means the thread still runs. The handle in the state is tested
    // first, so the wait is not made once the state no longer has a reader.
    EXPECT_EQ(gGpsState.ReaderThread != nullptr && WaitForSingleObject(reader, 0) == WAIT_TIMEOUT, c.readerAfter);
    EXPECT_EQ(ProfileValue(exchange_, "State", "exit") == "1", c.exitAsked);
    gGpsSettings.SetupFlags |= GpsSetupFlags::ENABLED;
    // After Enter the reader is still running and has to end before the next case starts its own.
    StopGpsReaderThread();
  }
}

TEST_F(GpsWindowTest, RightClickRunsTheSettingsAndOpensTheInputAgain) {
  HWND main = CreateWindowA("STATIC", "main", WS_POPUP | WS_VISIBLE, 100, 200, 515, 260, nullptr, nullptr, nullptr, nullptr);
  gMainWindow = main;
  gGpsSettings.ComPort = 7;
  ASSERT_EQ(OpenGpsPort(main, 7, 4800, 0), 1);
  HWND window = gGpsWindow;
  {
    // The dialog is modal, so the right click below does not return until it is closed. The hook
    // presses its OK, and the braces remove the hook before the later checks.
    AnsweredDialogs dialogs({{"GPS Settings", IDOK}});
    SendMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    EXPECT_EQ(dialogs.TakeSeen(), std::vector<std::string>{"GPS Settings"});
    EXPECT_TRUE(dialogs.TakeBoxes().empty());
  }
  EXPECT_FALSE(IsWindow(window));
  ASSERT_NE(gGpsWindow, nullptr) << "a new window for the input opened again";
  EXPECT_TRUE(IsWindow(gGpsWindow));
  // Windows destroys owned windows together with their owner, so this link decides how long the
  // GPS window can live. It is also why the test ends that window before the main one.
  EXPECT_EQ(GetWindow(gGpsWindow, GW_OWNER), main) << "the new window belongs to the main window";
  EXPECT_EQ(gGpsState.PortResult, 1);
  EXPECT_NE(gGpsState.ReaderThread, nullptr) << "the reader runs again";
  StopGpsReaderThread();
  EndGpsWindow();
  gMainWindow = nullptr;
  DestroyWindow(main);
}

// ---------------------------------------------------------------------------
// Dialog 164

class GpsSettingsTest : public GpsWindowsTest {
 protected:
  // The flags stay at the defaults here, unlike in the window tests; each test sets those it
  // needs.
  void SetUp() override {
    GpsWindowsTest::SetUp();
    UseFakePort(true);
  }
};

TEST_F(GpsSettingsTest, FilledFromTheSettings) {
  // The list begins with COM1, so port 12 has to select entry 11, shown as COM12.
  gGpsSettings.ComPort = 12;
  gGpsSettings.BaudRate = 9600;
  gGpsSettings.RouteLogFormat = SHAPEFILE;
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::WAV_POSITION | GpsSetupFlags::MULTITRACK;
  std::snprintf(gGpsSettings.AlternatePath, sizeof gGpsSettings.AlternatePath, "E:/Nächte/");
  // The script runs while the dialog is open and ends it with Cancel, so only the filling of the
  // controls is under test.
  RunScripted(164, GpsSettingsDlgProc, [](HWND d) {
    EXPECT_EQ(Caption(d), "GPS Settings");
    EXPECT_EQ(Count(d, IDC_GS_PORT), 255);
    EXPECT_EQ(Entry(d, IDC_GS_PORT, 0), "COM1");
    EXPECT_EQ(Entry(d, IDC_GS_PORT, 254), "COM255");
    EXPECT_EQ(Text(d, IDC_GS_PORT), "COM12");
    EXPECT_EQ(Entries(d, IDC_GS_BAUD),
              (std::vector<std::string>{"4800", "9600", "14400", "19200", "38400", "57600", "115200"}));
    EXPECT_EQ(Text(d, IDC_GS_BAUD), "9600");
    EXPECT_EQ(Entries(d, IDC_GS_RECORDINGS_FORMAT),
              (std::vector<std::string>{"GPS Exchange Format (.gpx)", "Google Earth Format (.kml)",
                                        "ESRI Shapefile Format (.shp)"}));
    EXPECT_EQ(Entry(d, IDC_GS_ROUTE_FORMAT, 3), "NMEA 0183 Format (.txt)");
    // The format's number is also its place in the list, which is why it can be compared with the
    // selection directly.
    EXPECT_EQ(Selected(d, IDC_GS_ROUTE_FORMAT), SHAPEFILE);
    EXPECT_EQ(Text(d, IDC_GS_RECORDINGS_NAME), "recordings");
    EXPECT_EQ(Text(d, IDC_GS_RESOLUTION), "20");
    EXPECT_EQ(Text(d, IDC_GS_ALTERNATE_PATH), "E:/Nächte/");
    EXPECT_TRUE(Checked(d, IDC_GS_ENABLED) && Checked(d, IDC_GS_WAV_POSITION) && Checked(d, IDC_GS_MULTITRACK));
    EXPECT_FALSE(Checked(d, IDC_GS_ROUTE_LOG) || Checked(d, IDC_GS_LOCATION_SERVICE));
    Press(d, IDCANCEL);
  });
}

TEST_F(GpsSettingsTest, ControlsFollowTheBoxesAndFormats) {
  // The positions box is ticked but the input is off: the box and what hangs on it must be
  // disabled all the same.
  gGpsSettings.SetupFlags = GpsSetupFlags::WAV_POSITION;
  RunScripted(164, GpsSettingsDlgProc, [](HWND d) {
    EXPECT_FALSE(Enabled(d, IDC_GS_WAV_POSITION) || Enabled(d, IDC_GS_ROUTE_LOG) || Enabled(d, IDC_GS_RECORDINGS_FORMAT));
    EXPECT_TRUE(Enabled(d, IDC_GS_PORT) && Enabled(d, IDC_GS_SCAN));
    // From here each step builds on the boxes and formats left by those before, so the order of
    // the clicks matters.
    Click(d, IDC_GS_ENABLED);
    EXPECT_TRUE(Enabled(d, IDC_GS_WAV_POSITION) && Enabled(d, IDC_GS_RECORDINGS_FORMAT) && Enabled(d, IDC_GS_SATELLITES));
    EXPECT_FALSE(Enabled(d, IDC_GS_ROUTE_FORMAT) || Enabled(d, IDC_GS_WAV_LINK));
    Choose(d, IDC_GS_RECORDINGS_FORMAT, KML);
    // The format goes into the settings before OK is pressed. Cancel therefore has to put it back,
    // which another test below checks.
    EXPECT_EQ(gGpsSettings.RecordingsLogFormat, KML) << "taken at once";
    EXPECT_TRUE(Enabled(d, IDC_GS_WAV_LINK));
    EXPECT_FALSE(Enabled(d, IDC_GS_ALTERNATE_PATH));
    Click(d, IDC_GS_WAV_LINK);
    EXPECT_TRUE(Enabled(d, IDC_GS_ALTERNATE_PATH));
    Click(d, IDC_GS_INDIVIDUAL);
    // With a log for each recording there is no common file left to name.
    EXPECT_FALSE(Enabled(d, IDC_GS_RECORDINGS_NAME));
    Click(d, IDC_GS_ROUTE_LOG);
    EXPECT_TRUE(Enabled(d, IDC_GS_ROUTE_FORMAT) && Enabled(d, IDC_GS_ROUTE_NAME));
    // The route log is on, but the box for several tracks appears only with the KML format chosen
    // next.
    EXPECT_FALSE(Shown(d, IDC_GS_MULTITRACK));
    Choose(d, IDC_GS_ROUTE_FORMAT, KML);
    EXPECT_TRUE(Shown(d, IDC_GS_MULTITRACK) && Enabled(d, IDC_GS_MULTITRACK));
    Choose(d, IDC_GS_ROUTE_FORMAT, GPX);
    EXPECT_FALSE(Shown(d, IDC_GS_MULTITRACK));
    Click(d, IDC_GS_EXTRA_POINTS);
    EXPECT_TRUE(Enabled(d, IDC_GS_WAYPOINT_INTERVAL));
    Click(d, IDC_GS_LOCATION_SERVICE);
    EXPECT_FALSE(Enabled(d, IDC_GS_PORT) || Enabled(d, IDC_GS_BAUD) || Enabled(d, IDC_GS_SCAN) ||
                 Enabled(d, IDC_GS_SATELLITES) || Enabled(d, IDC_GS_NMEA_WEATHER));
    Press(d, IDCANCEL);
  });
}

TEST_F(GpsSettingsTest, OkTakesTheControls) {
  // Bits without a box of their own go.
  gGpsSettings.SetupFlags = static_cast<int32_t>(0x7FFF0000u | GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG);
  gGpsSettings.RecordingsLogFormat = GPX;
  gGpsSettings.RouteLogFormat = NMEA_TEXT;
  // Without answers of its own the hook presses OK only in the program's message boxes. The
  // settings dialog has another caption and is left to the script.
  AnsweredDialogs boxes;
  RunScripted(164, GpsSettingsDlgProc, [](HWND d) {
    // CB_SETCURSEL does not notify the dialog, so these two choices count only if OK reads the
    // lists itself. Entry 4 is COM5 and entry 3 of the rates is 19200.
    SendDlgItemMessageA(d, IDC_GS_PORT, CB_SETCURSEL, 4, 0);
    SendDlgItemMessageA(d, IDC_GS_BAUD, CB_SETCURSEL, 3, 0);
    Type(d, IDC_GS_ALTERNATE_PATH, "D:\\field");
    Type(d, IDC_GS_ROUTE_NAME, "  Nacht 1 ");
    Type(d, IDC_GS_TRACK_DISTANCE, "35");
    // Now the route log, the NMEA format and the service come together, the one combination in
    // which OK changes the format to GPX and says so.
    Click(d, IDC_GS_LOCATION_SERVICE);
    Press(d, IDOK);
  });
  EXPECT_EQ(boxes.TakeBoxes(), std::vector<std::string>{"The NMEA tracklog format is not availble on the Location API!\n"
                                                   "The format has been changed GPX."});
  EXPECT_EQ(gGpsSettings.ComPort, 5);
  EXPECT_EQ(gGpsSettings.BaudRate, 19200);
  EXPECT_STREQ(gGpsSettings.AlternatePath, "D:\\field/");
  EXPECT_STREQ(gGpsSettings.RouteLogName, "Nacht 1");
  EXPECT_EQ(gGpsSettings.TrackDistance, 35);
  EXPECT_EQ(gGpsSettings.RouteLogFormat, GPX);
  // Compared as a whole, so the high bits set at the start must be gone while the two old boxes
  // and the new one remain.
  EXPECT_EQ(gGpsSettings.SetupFlags, static_cast<int32_t>(GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG |
                                                          GpsSetupFlags::LOCATION_HELPER));
}

TEST_F(GpsSettingsTest, CancelTakesNothingDefaultResetsAtOnce) {
  gGpsSettings.ComPort = 9;
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG;
  std::vector<char> before(sizeof gGpsSettings);
  // The raw bytes are kept, so a change in a field this test does not name is found too.
  std::memcpy(before.data(), &gGpsSettings, sizeof gGpsSettings);
  RunScripted(164, GpsSettingsDlgProc, [](HWND d) {
    SendDlgItemMessageA(d, IDC_GS_PORT, CB_SETCURSEL, 1, 0);
    Type(d, IDC_GS_RECORDINGS_NAME, "other");
    Type(d, IDC_GS_ALTERNATE_PATH, "D:\\field");
    Click(d, IDC_GS_ENABLED);
    Click(d, IDC_GS_NMEA_WEATHER);
    // This choice is written to the settings at once, so the comparison below holds only if Cancel
    // takes it back.
    Choose(d, IDC_GS_ROUTE_FORMAT, KML);
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(std::memcmp(before.data(), &gGpsSettings, sizeof gGpsSettings), 0);

  RunScripted(164, GpsSettingsDlgProc, [](HWND d) {
    // Default changes the settings themselves, not just the controls. The Cancel that follows does
    // not bring back COM9 or the flags, as the checks after the dialog show.
    Press(d, IDC_GS_DEFAULT);
    EXPECT_EQ(Text(d, IDC_GS_PORT), "COM1");
    EXPECT_EQ(Text(d, IDC_GS_BAUD), "4800");
    EXPECT_TRUE(Checked(d, IDC_GS_WAV_POSITION));
    EXPECT_FALSE(Checked(d, IDC_GS_ENABLED) || Checked(d, IDC_GS_ROUTE_LOG));
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(gGpsSettings.ComPort, 1);
  EXPECT_EQ(gGpsSettings.SetupFlags, static_cast<int32_t>(GpsSetupFlags::WAV_POSITION));
}

TEST_F(GpsSettingsTest, FailedReopenSwitchesTheInputOffWithItsBox) {
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::WAV_POSITION;
  // The fake now returns no handle, which stands for a port that cannot be opened.
  UseFakePort(false);
  {
    AnsweredDialogs dialogs({{"GPS Settings", IDOK}});
    // The sequence returns true although the port failed: the failure shows in the message box,
    // the cleared ENABLED flag and PortResult 0.
    EXPECT_TRUE(RunGpsSettingsSequence(nullptr, MB_ICONWARNING));
    EXPECT_EQ(dialogs.TakeSeen(), std::vector<std::string>{"GPS Settings"});
    EXPECT_EQ(dialogs.TakeBoxes(), std::vector<std::string>{kNotFound});
  }
  EXPECT_EQ(gGpsSettings.SetupFlags, static_cast<int32_t>(GpsSetupFlags::WAV_POSITION));
  EXPECT_EQ(gGpsWindow, nullptr);
  EXPECT_EQ(gGpsState.PortResult, 0);
  // Cancel ends the dialog the same way: the input is opened again.
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED;
  // This also sets the count of openings back to 0, so the 1 expected below is the opening after
  // Cancel alone.
  UseFakePort(true);
  {
    AnsweredDialogs dialogs({{"GPS Settings", IDCANCEL}});
    EXPECT_TRUE(RunGpsSettingsSequence(nullptr, 0));
    EXPECT_TRUE(dialogs.TakeBoxes().empty());
  }
  EXPECT_EQ(gFakePortOpenCount, 1);
  EXPECT_NE(gGpsWindow, nullptr);
}

// ---------------------------------------------------------------------------
// The port scan

// A receiver of tests/field_gps/scan_receiver.py behind COM<port> while it lives.
class ScanReceiver {
 public:
  ScanReceiver(const char* mode, int port)
      : ready_(ControlFile("ready")), stop_(ControlFile("stop")) {
    // The file names depend only on the process, so receivers of one run share them. A stop file
    // left by the one before would tell the new one to end.
    DeleteFileA(stop_.c_str());
    // The & at the end puts the receiver in the background, so the shell returns at once and the
    // ready file has to tell when it is really up.
    const std::string command = "python3 '" SCAN_RECEIVER "' " + std::string(mode) + " " + std::to_string(port) +
                                " '" + UnixPathOf(ready_) + "' '" + UnixPathOf(stop_) + "' >/dev/null 2>&1 &";
    started_ = RunUnixShell(command, 5000) && PumpMessagesUntil([&] { return FileExists(ready_); }, 15000);
  }
  ~ScanReceiver() {
    // The stream is a temporary that closes at the end of the statement, so the request is on disk
    // before the wait begins.
    std::ofstream(stop_) << "stop\n";
    // The next receiver uses the same ready file. Going on before it has vanished could make that
    // one look started too early.
    PumpMessagesUntil([&] { return !FileExists(ready_); }, 10000);
  }
  bool Started() const { return started_; }

 private:
  // In the temporary folder itself: the shell gets the path in the ANSI code page.
  static std::string ControlFile(const char* kind) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    return std::string(temp) + "gps_scan_receiver_" + std::to_string(GetCurrentProcessId()) + "." + kind;
  }
  std::string ready_, stop_;
  bool started_ = false;
};

class GpsScanTest : public GpsWindowsTest {
 protected:
  void SetUp() override {
    // No fake port is set afterwards: the scan has to reach the COM ports through the platform's
    // own functions.
    GpsWindowsTest::SetUp();
    gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::WAV_POSITION;
    gGpsSettings.ComPort = 1;
  }
  // Presses "Scan ports!" and reads what the dialog shows when the scan is over.
  struct Result {
    std::string Progress, Port, Baud, Button;
    std::vector<std::string> Boxes;
    std::vector<ULONGLONG> BoxTicks;
    ULONGLONG Ms = 0;
  };
  Result Scan(void (*during)(HWND) = nullptr) {
    Result r;
    AnsweredDialogs boxes;
    // Static because the timer takes a plain function without captures, which can reach neither
    // the argument nor the dialog otherwise.
    static void (*sDuring)(HWND);
    static HWND sDialog;
    sDuring = during;
    RunScripted(164, GpsSettingsDlgProc, [&](HWND d) {
      sDialog = d;
      UINT_PTR timer = 0;
      // The timer belongs to the thread and not to a window. Its function runs whenever the scan
      // hands on messages, which lets a test act in the middle of the Press below.
      if (sDuring) timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) { sDuring(sDialog); });
      const ULONGLONG start = GetTickCount64();
      Press(d, IDC_GS_SCAN);  // the scan runs inside, handing on messages
      r.Ms = GetTickCount64() - start;
      // Stopped before the dialog closes, so the function is not called with a handle that is
      // gone.
      if (timer) KillTimer(nullptr, timer);
      r.Boxes = boxes.TakeBoxes();
      r.BoxTicks = boxes.TakeBoxTicks();
      r.Progress = Text(d, IDC_GS_SCAN_PROGRESS);
      r.Port = Text(d, IDC_GS_PORT);
      r.Baud = Text(d, IDC_GS_BAUD);
      r.Button = Text(d, IDC_GS_SCAN);
      Press(d, IDCANCEL);
    });
    std::printf("[ scan took %llu ms ]\n", static_cast<unsigned long long>(r.Ms));
    return r;
  }
};

TEST_F(GpsScanTest, ReceiverAt9600FoundAtCom3AfterTheRateSweep) {
  ScanReceiver receiver("9600", 3);
  ASSERT_TRUE(receiver.Started());
  // The dialog starts at a rate the receiver does not use, so it can be found only by trying
  // others.
  gGpsSettings.BaudRate = 4800;
  const int32_t flags = gGpsSettings.SetupFlags;
  const Result r = Scan();
  EXPECT_EQ(r.Progress, "GPS at COM3");
  EXPECT_EQ(r.Port, "COM3");
  EXPECT_EQ(r.Baud, "9600") << "the rate it answered at stays selected";
  EXPECT_EQ(r.Button, "Scan ports!");
  EXPECT_TRUE(r.Boxes.empty());
  EXPECT_EQ(gGpsSettings.SetupFlags, flags) << "the flags come back after the scan";
  EXPECT_EQ(gGpsState.PortHandle, nullptr) << "the scan closes the port it found";
}

TEST_F(GpsScanTest, ReceiverSendingOnlyGnSentencesIsFound) {
  ScanReceiver receiver("gn9600", 3);
  ASSERT_TRUE(receiver.Started());
  // The rate already fits, which leaves the GN address as the only thing this test depends on.
  gGpsSettings.BaudRate = 9600;
  const Result r = Scan();
  EXPECT_EQ(r.Progress, "GPS at COM3");
  EXPECT_EQ(r.Port, "COM3");
}

TEST_F(GpsScanTest, NoReceiverUpToCom255) {
  // A receiver that any scan reaching COM256 would find.
  ScanReceiver receiver("any", 256);
  ASSERT_TRUE(receiver.Started());
  gGpsSettings.BaudRate = 4800;
  const Result r = Scan();
  EXPECT_EQ(r.Progress, "GPS not found!");
  // The receiver at COM256 was running, so this box also proves that the scan stopped at 255.
  EXPECT_EQ(r.Boxes, std::vector<std::string>{"No GPS receiver detected!"});
  EXPECT_EQ(r.Port, "COM1") << "the port stays as it was";
  EXPECT_EQ(r.Button, "Scan ports!");
  EXPECT_EQ(gGpsSettings.SetupFlags, static_cast<int32_t>(GpsSetupFlags::ENABLED | GpsSetupFlags::WAV_POSITION));
}

TEST_F(GpsScanTest, CancelEndsTheScanWithinASecond) {
  ScanReceiver receiver("9600", 3);
  ASSERT_TRUE(receiver.Started());
  // Both flags the scan clears are now set, so the check made during the scan covers each of them.
  gGpsSettings.SetupFlags |= GpsSetupFlags::LOCATION_HELPER;
  const int32_t flags = gGpsSettings.SetupFlags;
  // "Cancel!" ends the scan; the dialog's Cancel during a scan ends only the scan too.
  for (int press : {static_cast<int>(IDC_GS_SCAN), IDCANCEL}) {
    SCOPED_TRACE(press);
    gGpsSettings.BaudRate = 4800;
    // Scan takes a plain function pointer, so its function cannot capture. The values keep from
    // one round to the next, hence the reset of the time below.
    static int sPress;
    static ULONGLONG sCancelledAt;
    static int32_t sFlagsDuring;
    sPress = press;
    sCancelledAt = 0;
    // Pressed while COM3 is being read at the wrong rate.
    const Result r = Scan([](HWND d) {
      // The time serves as the mark that the press was made, so it happens once although the timer
      // keeps calling. Searching backwards from place 0 is a test for the beginning of the text.
      if (sCancelledAt || Text(d, IDC_GS_SCAN_PROGRESS).rfind("COM3 ??", 0) != 0) return;
      EXPECT_EQ(Text(d, IDC_GS_SCAN), "Cancel!");
      sFlagsDuring = gGpsSettings.SetupFlags;
      // Taken before the press, so the time measured includes handling it.
      sCancelledAt = GetTickCount64();
      Press(d, sPress);
    });
    ASSERT_NE(sCancelledAt, 0u) << "the scan never read COM3: " << r.Progress;
    // ASSERT because the next line reads the first tick: one box means there is exactly one. The
    // hook notes that time when the box comes, so answering it does not count.
    ASSERT_EQ(r.Boxes, std::vector<std::string>{"No GPS receiver detected!"});
    EXPECT_LT(r.BoxTicks[0] - sCancelledAt, 1000u) << "from the press to the scan's end";
    EXPECT_EQ(r.Port, "COM1");
    EXPECT_EQ(r.Button, "Scan ports!") << "the dialog is still there";
    // WAV_POSITION stays set during the scan; only the two flags named here are taken away.
    EXPECT_EQ(sFlagsDuring, static_cast<int32_t>(flags & ~(GpsSetupFlags::ENABLED | GpsSetupFlags::LOCATION_HELPER)))
        << "nothing opens the port or the location service during the scan";
    EXPECT_EQ(gGpsSettings.SetupFlags, flags);
  }
}

}  // namespace
