// The weather reader under Wine: the thread over a stand-in station behind a pty linked as
// COM3, recordings' names and LOG lines with its values, other programs' files written while
// the reader runs, the logs checked by xmllint and python's csv, and dialog 1896.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/log_file.h"
#include "field/field_windows.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"
#include "tests/rig/rig_support.h"
#include "tests/support/kept_globals.h"
#include "tests/support/scripted_dialog.h"

namespace {

// Runs the real reader thread and the settings dialog on the Win32 API, with a Python script in
// place of the instrument and files written by other handles in place of weather programs. A
// reader test fills the settings, calls StartReader and polls with WaitFor until the thread has
// changed gWeatherValues or its log; the log is judged as finished only after the thread has been
// stopped. Outside commands report back through files in the test's folder. WeatherReaderTest owns
// that folder and the saved globals. The dialog tests send control messages to the dialog
// procedure and never call StartReader themselves.
constexpr int STATION_PORT = 3;

// Waits for a condition, giving the reader thread time; false after the limit.
bool WaitFor(const std::function<bool()>& condition, DWORD limitMs) {
  const ULONGLONG end = GetTickCount64() + limitMs;
  while (GetTickCount64() < end) {
    if (condition()) return true;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(20);
  }
  // One more look after the deadline, so that a condition which came true during the last sleep
  // still counts.
  return condition();
}

// The Unix path of a Windows path in the ANSI code page, as a command line handed to a Unix
// program carries it (Wine turns the command line into UTF-8 again).
std::string UnixPath(const std::string& windowsPath) {
  using Convert = char* (*)(const wchar_t*);
  // Only Wine's kernel32 exports this function. Elsewhere the pointer is null and the result is an
  // empty path.
  auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  wchar_t wide[MAX_PATH * 2];
  if (!convert || !MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH * 2)) return "";
  char* utf8 = convert(wide);
  if (!utf8) return "";
  wchar_t back[MAX_PATH * 2];
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, back, MAX_PATH * 2);
  // Wine hands over a buffer from the process heap, and the caller has to free it once the text
  // has been converted.
  HeapFree(GetProcessHeap(), 0, utf8);
  // Starts empty, so a failed conversion returns an empty string and not stray bytes.
  char ansi[MAX_PATH * 2] = "";
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, back, -1, ansi, sizeof ansi, nullptr, nullptr);
  return ansi;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A file that does not exist yet gives an empty text, so the WaitFor conditions simply go on
// waiting for it.
std::string ReadFileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A folder of the test with a name Windows and the logs must carry ("Nächte 2026").
std::string MakeFolder(const char* name) {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  // The name ends in a backslash, and callers append file names directly. The literal is split so
  // that the c is not taken into the hex escape.
  std::string folder = std::string(temp) + "weather " + name + " N\xE4" "chte 2026\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// Empties the folder first, because RemoveDirectoryA takes only an empty one. The path must end in
// a backslash for the search pattern to mean its contents.
void RemoveFolder(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // Leaves out directories, among them the "." and ".." entries that the search returns.
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((folder + entry.cFileName).c_str());
    } while (FindNextFileA(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

// The stand-in instrument (tools/weather_station/fake_station.py) on COM3 while it lives.
class StandInStation {
 public:
  // The folder must exist already. The tool runs in the background, so its ready file is what
  // tells that the port can be used; after 15 seconds without it Started() stays false.
  StandInStation(const char* model, const std::string& folder) : ready_(folder + "station.ready"), stop_(folder + "station.stop") {
    // A stop file left from before could end the new tool at once.
    DeleteFileA(stop_.c_str());
    const std::string unixFolder = UnixPath(folder);
    const std::string command = "python3 '" WEATHER_STATION_TOOL "' " + std::string(model) + " " +
                                std::to_string(STATION_PORT) + " --ready '" + unixFolder + "station.ready' --stop '" +
                                unixFolder + "station.stop' --lifetime 120 >/dev/null 2>&1 &";
    started_ = RunUnixShell(command, 5000) && WaitFor([&] { return FileExists(ready_); }, 15000);
  }
  // The stop file has to stay until the ready file is gone, which shows that the tool has seen it
  // and finished. Only then can the next test link its own station to the same port.
  ~StandInStation() {
    std::ofstream(stop_) << "stop\n";
    WaitFor([&] { return !FileExists(ready_); }, 10000);
    DeleteFileA(stop_.c_str());
  }
  bool Started() const { return started_; }

 private:
  std::string ready_, stop_;
  bool started_ = false;
};

class WeatherReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The whole configuration is copied, since the tests change the base directory and TearDown
    // puts everything back at once.
    configCopy_ = new Configuration(gConfig);
    kept_.Keep(gWeatherSettings, gWeatherValues, gGpsSettings, gDateFormat, gStatusEnabled, gFileNameSettings);
    savedSource_ = gWeatherTextSource;
    InstallWeatherPlatform();
    SetWeatherDefaults();
    // Each test starts with no port open and no thread running.
    gWeatherValues.Port = nullptr;
    gWeatherThread = nullptr;
    gGpsSettings.SetupFlags = 0;
    gDateFormat = 0;
    folder_ = MakeFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::snprintf(gConfig.BaseDirectory, sizeof gConfig.BaseDirectory, "%s", folder_.c_str());
  }
  // The thread goes first because it uses the port, the settings and the log in the folder. The
  // globals are put back last, when nothing reads them any more. Tests that stopped the reader
  // themselves arrive here with gWeatherThread already null.
  void TearDown() override {
    StopWeatherReaderThread();
    CloseWeatherPort();
    RemoveFolder(folder_);
    gWeatherTextSource = savedSource_;
    kept_.Restore();
    gConfig = *configCopy_;
    delete configCopy_;
  }

  // The file name, columns, intervals and baud rate must be set before this call, as the thread
  // starts inside it.
  void StartReader(int model, uint32_t flags) {
    gWeatherSettings.Model = model;
    gWeatherSettings.ComPort = STATION_PORT;
    gWeatherSettings.SetupFlags = static_cast<int32_t>(flags | WeatherSetupFlags::ENABLED);
    gWeatherThread = StartWeatherReaderThread();
    // A failed ASSERT leaves only this function; the calling test goes on and fails at its next
    // wait.
    ASSERT_NE(gWeatherThread, nullptr);
  }

  // The recording name and LOG stamp that the engine makes now.
  std::string RecordingName() {
    gFileNameSettings.gps = 1;
    // Spaces stay spaces, because the tests look for pieces such as " temp=10." in the name.
    gFileNameSettings.spaceconvert = 0;
    gWeatherTextSource = FormatWeatherValuesText;
    char path[FILE_NAME_PATH_SIZE];
    BuildWavFileName(0, path);
    return path;
  }

  std::string folder_;
  Configuration* configCopy_ = nullptr;
  // Kept by hand, as this hook is not among the globals given to kept_.
  void (*savedSource_)(char*) = nullptr;
  KeptGlobals kept_;
};

TEST_F(WeatherReaderTest, DavisStandInFillsValuesNamesAndLogLines) {
  StandInStation station("davis", folder_);
  ASSERT_TRUE(station.Started());
  gWeatherSettings.BaudRate = 19200;
  gWeatherSettings.LogFileFormat = WEATHER_LOG_XML;
  // One second between lines, so the three records awaited below arrive well within the limit.
  gWeatherSettings.SampleInterval = 1;
  StartReader(DAVIS_VANTAGE, 0x600 | WeatherSetupFlags::LOG_FILE);
  ASSERT_TRUE(WaitFor([] { return gWeatherValues.Valid == 1; }, 20000));
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_HUMIDITY], "85");
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_PRESSURE], "1013.2");
  // Only the first three characters are compared because the station's reading varies: 50.0 F is
  // 10.0 C and 50.9 F is 10.5 C.
  EXPECT_EQ(std::string(gWeatherValues.Value[WEATHER_TEMPERATURE]).substr(0, 3), "10.");  // 50.x F outside

  char stamp[512] = "";
  gWeatherTextSource = FormatWeatherValuesText;
  FormatLogStamp(stamp);
  const std::string line = stamp;
  EXPECT_NE(line.find(" temp=10."), std::string::npos) << line;
  EXPECT_NE(line.find(" hum=85"), std::string::npos) << line;
  const std::string name = RecordingName();
  EXPECT_NE(name.find(" temp=10."), std::string::npos) << name;
  EXPECT_NE(name.find(" hum=85.wav"), std::string::npos) << name;

  // Three lines of the XML log, well-formed for xmllint, in the folder with the umlaut.
  const std::string log = folder_ + "weather.xml";
  // Counts the records while the reader is still writing; the content is judged only after the
  // stop below.
  ASSERT_TRUE(WaitFor([&] {
    const std::string text = ReadFileText(log);
    size_t records = 0;
    for (size_t at = text.find("<record>"); at != std::string::npos; at = text.find("<record>", at + 1)) ++records;
    return records >= 3;
  }, 30000));
  // Stopped before the final read, so that no write is under way when the closing tag is checked.
  StopWeatherReaderThread();
  EXPECT_EQ(gWeatherThread, nullptr);
  EXPECT_EQ(gWeatherValues.Port, nullptr);
  const std::string text = ReadFileText(log);
  EXPECT_EQ(text.find("</weather>"), text.size() - 10);
  const std::string result = folder_ + "xmllint.txt";
  // The file appears only if xmllint succeeds, because of the &&. Waiting for it carries the
  // verdict back to the test.
  RunUnixShell("xmllint --noout '" + UnixPath(log) + "' && echo ok > '" + UnixPath(result) + "'", 10000);
  EXPECT_TRUE(WaitFor([&] { return ReadFileText(result) == "ok\n"; }, 10000));
}

TEST_F(WeatherReaderTest, KestrelStandInGivesAValidNameWhoseFileIsCreated) {
  StandInStation station("kestrel", folder_);
  ASSERT_TRUE(station.Started());
  // Temperature, humidity, pressure, wind speed and wind direction. The rain bit 0x1000 is left
  // out, as this model's answer has no such field.
  StartReader(KESTREL, 0x200 | 0x400 | 0x800 | 0x2000 | 0x4000);
  ASSERT_TRUE(WaitFor([] { return gWeatherValues.Valid == 1; }, 20000));
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_WINDDIRECTION], "270");  // no CR behind the last field
  const std::string name = RecordingName();
  EXPECT_NE(name.find(" baro=1013.2 wind=1.2 dir=270.wav"), std::string::npos) << name;
  // The name for channel 0 lies in the folder ch1, which CreateFileA would not create.
  CreateDirectoryA((folder_ + "ch1").c_str(), nullptr);
  // CREATE_NEW fails on an existing file, so success means that the name is valid and the file was
  // made by this call.
  HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << name;
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  EXPECT_TRUE(FileExists(name));
}

TEST_F(WeatherReaderTest, OtherProgramsLogWrittenWhileTheReaderRuns) {
  // The file is held open for writing by its program the whole time.
  const std::string path = folder_ + "WxLog2026.csv";
  // The handle keeps write access, so the reader can open the file only if it allows others to
  // write.
  HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  auto append = [&](const std::string& line) {
    DWORD written = 0;
    WriteFile(writer, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  };
  // Split again, because C is a hex digit too. The reader keeps the degree sign and drops the C,
  // as the comparisons below show.
  append("17.12.26;21:00;20.0\xB0" "C;50\r\n");
  std::snprintf(gWeatherSettings.InputLogFile, sizeof gWeatherSettings.InputLogFile, "%sWxLog*.csv", folder_.c_str());
  std::snprintf(gWeatherSettings.Delimiter, sizeof gWeatherSettings.Delimiter, ";");
  // Columns count from 1, and column 1, the date, is not used: the stamp is column 2, temperature
  // 3 and humidity 4.
  gWeatherSettings.FieldIndex[0] = 2;
  gWeatherSettings.FieldIndex[1] = 3;
  gWeatherSettings.FieldIndex[2] = 4;
  gWeatherSettings.LogFileFormat = WEATHER_LOG_CSV;
  gWeatherSettings.SampleInterval = 0.5f;
  // Long enough that the pauses between the lines do not make the values stale.
  gWeatherSettings.Timeout = 60;
  StartReader(GENERIC_LOG_FILE, 0x600 | WeatherSetupFlags::LOG_FILE);
  // What the file held at the start is not a new reading.
  Sleep(1500);
  EXPECT_EQ(gWeatherValues.Valid, 0);
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "");

  // A second program (python) appends lines with new stamps through its own handle as well.
  const std::string unixPath = UnixPath(path);
  append("17.12.26;21:01;20.5\xB0" "C;49\r\n");
  ASSERT_TRUE(WaitFor([] { return std::strcmp(gWeatherValues.Value[WEATHER_TEMPERATURE], "20.5\xB0") == 0; }, 10000));
  EXPECT_EQ(gWeatherValues.Valid, 1);
  // Appends the stamps 21:02 to 21:05, ending with 25.0 and 45. The pause of 0.7 s is longer than
  // the sampling interval of 0.5 s. The text that leaves C++ still carries escaped quotes and
  // backslashes, which the command line behind RunUnixShell resolves.
  RunUnixShell("python3 -c \\\"import time\nfor i in range(2, 6):\n  open('" + unixPath +
                   "', 'ab').write(b'17.12.26;21:0%d;2%d.0;4%d\\\\r\\\\n' % (i, i, i)); time.sleep(0.7)\\\"",
               10000);
  ASSERT_TRUE(WaitFor([] { return std::strcmp(gWeatherValues.Value[WEATHER_TEMPERATURE], "25.0") == 0; }, 15000));
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_HUMIDITY], "45");
  StopWeatherReaderThread();
  CloseHandle(writer);

  // The CSV log as python's csv reads it: a header and rows of three columns.
  const std::string log = folder_ + "weather.csv";
  const std::string result = folder_ + "csv.txt";
  // The first data row must be 20.5 and 49: the line already in the file at the start was never
  // logged. The file is read as cp1252 because the CSV log keeps the degree sign as the single
  // byte B0.
  RunUnixShell("python3 -c \\\"import csv\nrows = list(csv.reader(open('" + UnixPath(log) +
                   "', encoding='cp1252', newline=''), delimiter=';'))\nassert rows[0] == ['time', 'temperature', "
                   "'humidity'], rows\nassert len(rows) >= 3 and all(len(r) == 3 for r in rows), rows\nassert rows[1][1:] "
                   "== ['20.5\xB0', '49'], rows\nopen('" + UnixPath(result) + "', 'w').write('ok')\\\"",
               10000);
  EXPECT_TRUE(WaitFor([&] { return ReadFileText(result) == "ok"; }, 10000)) << ReadFileText(log);
}

TEST_F(WeatherReaderTest, CurrentDataFileRewrittenByItsProgram) {
  const std::string path = folder_ + "currdat.lst";
  // Replaces the whole file each time, as its program does, so the reader has to recognise a new
  // reading by the changed stamp and not by growth.
  auto write = [&](const char* stamp, const char* temperature) {
    std::ofstream(path, std::ios::binary) << "[time]\r\nlast_actualisation=" << stamp
                                          << "\r\n[outdoor_temperature]\r\ndeg_C=\"" << temperature
                                          << "\"\r\n[outdoor_humidity]\r\npercent=\"80\"\r\n";
  };
  write("1734465600", "-1.5");
  std::snprintf(gWeatherSettings.InputLogFile, sizeof gWeatherSettings.InputLogFile, "%s", path.c_str());
  // Station 1 is the outdoor sensor, matching the two outdoor sections written above.
  gWeatherSettings.Station = 1;
  StartReader(HEAVY_WEATHER_FILE, 0x600);
  Sleep(1000);
  // What the file held when the reader started does not count as a reading.
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_TEMPERATURE], "");
  write("1734465660", "-1.7");
  ASSERT_TRUE(WaitFor([] { return std::strcmp(gWeatherValues.Value[WEATHER_TEMPERATURE], "-1.7") == 0; }, 10000));
  EXPECT_STREQ(gWeatherValues.Value[WEATHER_HUMIDITY], "80");
  EXPECT_EQ(gWeatherValues.Valid, 1);
}

// ---------------------------------------------------------------------------
// Dialog 1896

class WeatherDialogTest : public WeatherReaderTest {
 protected:
  // The control's own style: the dialog itself is shown only after the script's first message.
  static bool Visible(HWND dialog, int id) {
    return (GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
  }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
  // Sends the notification straight to the dialog and returns when it has been handled. A check
  // box does not change its state this way, so tests set one with CheckDlgButton.
  static void Click(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  }
  static std::string Text(HWND dialog, int id) {
    char text[512] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
  }
};

// The models are chosen one after another in the same open dialog, so each layout must also hide
// what the one before it had shown.
TEST_F(WeatherDialogTest, LayoutPerModelAndKestrelBaudRateAtOnce) {
  gWeatherSettings.Model = DAVIS_VANTAGE;
  gWeatherSettings.BaudRate = 19200;
  RunScripted(1896, WeatherStationSettingsDlgProc, [](HWND d) {
    // Davis: port, baud, stations and units; no file controls.
    EXPECT_TRUE(Visible(d, 1561) && Enabled(d, 1562) && Visible(d, 1578) && Visible(d, 1579) && Visible(d, 3));
    EXPECT_FALSE(Visible(d, 1589) || Visible(d, 1591) || Visible(d, 1603) || Visible(d, 1605));
    EXPECT_TRUE(Enabled(d, 1580));  // solar radiation
    EXPECT_EQ(Text(d, 1562), "19200");
    Choose(d, 1564, GENERIC_LOG_FILE);
    EXPECT_FALSE(Visible(d, 1561) || Visible(d, 1578) || Visible(d, 1579));
    EXPECT_TRUE(Visible(d, 1589) && Visible(d, 1591) && Visible(d, 1601) && Visible(d, 1609) && Visible(d, 6));
    EXPECT_FALSE(Visible(d, 13));
    Choose(d, 1564, HEAVY_WEATHER_FILE);
    EXPECT_TRUE(Visible(d, 1589) && Visible(d, 1578) && Visible(d, 1583) && Visible(d, 14));
    EXPECT_FALSE(Visible(d, 1591) || Visible(d, 1593) || Visible(d, 1561) || Visible(d, 7));
    Choose(d, 1564, KESTREL);
    EXPECT_TRUE(Visible(d, 1561) && Visible(d, 1563));
    // The baud rate is fixed for this model: the control is locked and shows 9600 in place of the
    // 19200 set above.
    EXPECT_FALSE(Enabled(d, 1562));
    EXPECT_FALSE(Enabled(d, 1573) || Enabled(d, 1572) || Enabled(d, 1580) || Enabled(d, 1606) || Enabled(d, 1607));
    EXPECT_TRUE(Enabled(d, 1566) && Enabled(d, 1571));
    EXPECT_FALSE(Visible(d, 1578) || Visible(d, 1579) || Visible(d, 1589));
    EXPECT_EQ(Text(d, 1562), "9600");
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(gWeatherSettings.BaudRate, 9600);  // even after Cancel
  // The chosen model, unlike the baud rate, is dropped by Cancel.
  EXPECT_EQ(gWeatherSettings.Model, DAVIS_VANTAGE);
}

TEST_F(WeatherDialogTest, DefaultThenCancelKeepsTheDefaults) {
  gWeatherSettings.Model = GENERIC_LOG_FILE;
  gWeatherSettings.ComPort = 7;
  gWeatherSettings.Timeout = 30;
  // All the values set here differ from the defaults, so the checks below can tell that the button
  // reset them.
  gWeatherSettings.SetupFlags = 0x7FF;
  RunScripted(1896, WeatherStationSettingsDlgProc, [](HWND d) {
    Click(d, 10);
    EXPECT_EQ(Text(d, 1561), "COM1");
    EXPECT_EQ(Text(d, 1604), "3");
    EXPECT_EQ(Text(d, 1577), "1");
    EXPECT_EQ(IsDlgButtonChecked(d, 1567), BST_UNCHECKED);
    Click(d, IDCANCEL);
  });
  // The Default button writes to the settings themselves, so Cancel cannot bring back COM7. 514 is
  // 0x202, the temperature and the bit 0x2.
  EXPECT_EQ(gWeatherSettings.ComPort, 1);
  EXPECT_EQ(gWeatherSettings.Model, KESTREL);
  EXPECT_EQ(gWeatherSettings.SetupFlags, 514);
  EXPECT_FLOAT_EQ(gWeatherSettings.Timeout, 3.0f);
}

TEST_F(WeatherDialogTest, OkTakesThePresetAndTheGpsLosesItsNmeaWeather) {
  gWeatherSettings.Model = GENERIC_LOG_FILE;
  gGpsSettings.SetupFlags = 0x7FFF;
  RunScripted(1896, WeatherStationSettingsDlgProc, [](HWND d) {
    Click(d, 8);  // Cumulus
    // The preset fills in the file, the columns and the field boxes; the enable box has to be set
    // separately.
    CheckDlgButton(d, 1560, BST_CHECKED);
    Click(d, IDOK);
  });
  EXPECT_STREQ(gWeatherSettings.InputLogFile, "C:\\Cumulus\\data\\*log.txt");
  EXPECT_STREQ(gWeatherSettings.Delimiter, ";");
  EXPECT_FLOAT_EQ(gWeatherSettings.Timeout, 60.0f);
  const int columns[WEATHER_FIELD_INDEX_COUNT] = {2, 3, 4, 11, 9, 6, 8, 18, 19, 0, 0};
  for (int i = 0; i < WEATHER_FIELD_INDEX_COUNT; ++i) EXPECT_EQ(gWeatherSettings.FieldIndex[i], columns[i]) << i;
  EXPECT_EQ(gWeatherSettings.SetupFlags, 0x1 | 0x2 | 0x1FE00);  // the dXML box of the defaults stays
  // Only bit 0x400 goes, because the weather reader is now enabled and takes over from the
  // receiver.
  EXPECT_EQ(gGpsSettings.SetupFlags, 0x7BFF);
  EXPECT_EQ(gWeatherSettings.Model, GENERIC_LOG_FILE);
}

TEST_F(WeatherDialogTest, ScanFindsTheStandInAtCom3) {
  StandInStation station("kestrel", folder_);
  ASSERT_TRUE(station.Started());
  gWeatherSettings.Model = KESTREL;
  // Starts at another port, so COM3 in the results can come only from the scan.
  gWeatherSettings.ComPort = 1;
  gWeatherSettings.SetupFlags = 0x203;
  RunScripted(1896, WeatherStationSettingsDlgProc, [](HWND d) {
    Click(d, 1563);  // runs the scan inside, dispatching messages
    EXPECT_EQ(Text(d, 1565), "Device found at COM3");
    // The scan puts the port it found into the control, and OK then stores it like a choice made
    // by hand.
    EXPECT_EQ(Text(d, 1561), "COM3");
    EXPECT_EQ(Text(d, 1563), "Scan ports!");
    Click(d, IDOK);
  });
  EXPECT_EQ(gWeatherSettings.ComPort, 3);
  EXPECT_EQ(gWeatherSettings.SetupFlags & 1, 1);  // the flags come back after the scan
}

}  // namespace
