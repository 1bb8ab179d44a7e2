/*
 * Sets the global naming, channel, position and weather state, has a WAV path built from it and
 * compares the whole text. The NamingTest cases go through WavName and start from a prepared
 * state, so an expected path shows the effect of just the options set in that case. Playback names
 * are tested apart, on BuildWavFileName with a real log in a temporary folder, and there the test
 * puts the globals back itself. Blanks in the file name turn into underscores unless spaceconvert
 * is 0, which is why many cases switch it off.
 */
#include <cstring>
#include <functional>
#include <string>

#include "common/file_edit.h"
#include "common/folder_paths.h"
#include "tests/naming/naming_fixture.h"
#include "tests/paths/temp_folder.h"

namespace {

using Setup = std::function<void(FileNameSettings&)>;

// The setup works on globals: it receives gFileNameSettings, and several of the lambdas also write
// gConfig or gRatBatchBase. Whatever it leaves alone keeps the reset state, which gives prefix T,
// seven digits, file number 12 and channel folder ch1.
struct NameCase {
  const char* what;
  Setup setup;
  const char* path;
  const char* folder;  // the part the return value measures
};

TEST_F(NamingTest, EveryNamingOptionComposesTheExpectedPath) {
  // The digit count is a minimum width: 12 is written as 12 with 2 digits, 0000012 with 7 and
  // 0000000012 with 10, while 123456789 stays whole with 3.
  const NameCase cases[] = {
      {"defaults", [](FileNameSettings&) { gConfig.FileNumber[0] = 1; },
       "C:\\Data\\ch1\\T0000001.wav", "C:\\Data\\ch1\\"},
      {"date, time and track, blanks kept",
       [](FileNameSettings& f) { f.datetime = 1; f.spaceconvert = 0; },
       "C:\\Data\\ch1\\T2026-12-14 06-04-11 0000012.wav", "C:\\Data\\ch1\\"},
      {"date, time and track, blanks converted", [](FileNameSettings& f) { f.datetime = 1; },
       "C:\\Data\\ch1\\T2026-12-14_06-04-11_0000012.wav", "C:\\Data\\ch1\\"},
      {"date without time", [](FileNameSettings& f) { f.datetime = 1; f.time = 0; f.spaceconvert = 0; },
       "C:\\Data\\ch1\\T2026-12-14 0000012.wav", "C:\\Data\\ch1\\"},
      {"compact with time",
       [](FileNameSettings& f) { f.datetime = 1; f.compact = 1; f.spaceconvert = 0; },
       "C:\\Data\\ch1\\T261214060411 0000012.wav", "C:\\Data\\ch1\\"},
      {"compact without time",
       [](FileNameSettings& f) { f.datetime = 1; f.compact = 1; f.time = 0; f.spaceconvert = 0; },
       "C:\\Data\\ch1\\T261214 0000012.wav", "C:\\Data\\ch1\\"},
      {"date only, no track", [](FileNameSettings& f) { f.datetime = 1; f.track = 0; f.spaceconvert = 0; },
       "C:\\Data\\ch1\\T2026-12-14 06-04-11.wav", "C:\\Data\\ch1\\"},
      {"two digits", [](FileNameSettings& f) { f.digits = 2; }, "C:\\Data\\ch1\\T12.wav",
       "C:\\Data\\ch1\\"},
      {"longer number than digits is not cut",
       [](FileNameSettings& f) { f.digits = 3; gConfig.FileNumber[0] = 123456789; },
       "C:\\Data\\ch1\\T123456789.wav", "C:\\Data\\ch1\\"},
      {"ten digits", [](FileNameSettings& f) { f.digits = 10; }, "C:\\Data\\ch1\\T0000000012.wav",
       "C:\\Data\\ch1\\"},
      {"channel name in the file name",
       [](FileNameSettings& f) { f.channelname = 1; },
       "C:\\Data\\ch1T0000012.wav", "C:\\Data\\ch1"},
      {"prefix with its blank", [](FileNameSettings& f) { std::strcpy(f.prefix, "bat "); },
       "C:\\Data\\ch1\\bat_0000012.wav", "C:\\Data\\ch1\\"},
      {"empty prefix", [](FileNameSettings& f) { f.prefix[0] = 0; }, "C:\\Data\\ch1\\0000012.wav",
       "C:\\Data\\ch1\\"},
      {"numbered subfolder",
       [](FileNameSettings& f) { f.subfolders = 1; f.subfoldernumber = 4; },
       "C:\\Data\\B004\\ch1\\T0000012.wav", "C:\\Data\\B004\\ch1\\"},
      {"subfolder with channel name and own prefix",
       [](FileNameSettings& f) {
         // The channel name joins the file name without a backslash, so the measured part ends in
         // ch1 and not behind night17. Two digits give night17, where the default of three would
         // give night017.
         f.subfolders = 1; f.channelname = 1; f.subfoldernumber = 17;
         f.subfolderdigits = 2; std::strcpy(f.subfolderprefix, "night");
       },
       "C:\\Data\\night17\\ch1T0000012.wav", "C:\\Data\\night17\\ch1"},
      {"rat/mice batch: number of the animal, no channel folder",
       [](FileNameSettings& f) { f.ratbatchmode = 1; gRatBatchBase = 20; },
       "C:\\Data\\T20_0000012.wav", "C:\\Data\\"},
      {"blanks in the folder part stay",
       [](FileNameSettings& f) { f.datetime = 1; std::strcpy(gConfig.Name[0], "left mic"); },
       "C:\\Data\\left mic\\T2026-12-14_06-04-11_0000012.wav", "C:\\Data\\left mic\\"},
      {"source name of a file input",
       [](FileNameSettings& f) {
         // DeviceSlot, not the channel, picks the source path, hence entry 3 for channel 0. Only
         // the last dot of the name starts the extension, so bat.call.wav adds bat.call.
         f.spaceconvert = 0; gConfig.DeviceType[0] = WAV_FILE; gConfig.DeviceSlot[0] = 3;
         std::strcpy(gConfig.WavSourcePath[3], "D:\\in.put\\bat.call.wav");
       },
       "C:\\Data\\ch1\\T0000012 bat.call.wav", "C:\\Data\\ch1\\"},
      {"folder input without a source path",
       [](FileNameSettings& f) { f.spaceconvert = 0; gConfig.DeviceType[0] = WAV_FILE_FOLDER; },
       "C:\\Data\\ch1\\T0000012 sourcefile.wav", "C:\\Data\\ch1\\"},
      {"file input on a slot of 10 or above",
       [](FileNameSettings& f) {
         // Entry 10 holds a path, yet the name gets the fixed word sourcefile, the same as when no
         // path is stored.
         gConfig.DeviceType[0] = WAV_FILE; gConfig.DeviceSlot[0] = 10;
         std::strcpy(gConfig.WavSourcePath[10], "D:\\x.wav");
       },
       "C:\\Data\\ch1\\T0000012_sourcefile.wav", "C:\\Data\\ch1\\"},
      {"sound card input adds no source name",
       [](FileNameSettings&) { std::strcpy(gConfig.WavSourcePath[0], "D:\\x.wav"); },
       "C:\\Data\\ch1\\T0000012.wav", "C:\\Data\\ch1\\"},
      {"source option off", [](FileNameSettings& f) {
         // The source option is on after a reset, as the file input cases above rely on, so it has
         // to be cleared here.
         f.sourcefile = 0; gConfig.DeviceType[0] = WAV_FILE;
         std::strcpy(gConfig.WavSourcePath[0], "D:\\x.wav");
       },
       "C:\\Data\\ch1\\T0000012.wav", "C:\\Data\\ch1\\"},
  };
  for (const NameCase& c : cases) {
    // The fixture prepares the globals once per TEST_F, not once per case; without this reset the
    // options of one case would show up in the paths of the next.
    Reset();
    c.setup(gFileNameSettings);
    int folderLength = 0;
    EXPECT_EQ(WavName(0, &folderLength), c.path) << c.what;
    // The reported length is one more than the folder text: 13 for the 12 characters of
    // C:\Data\ch1\, and 12 when ch1 belongs to the file name.
    EXPECT_EQ(folderLength, static_cast<int>(std::strlen(c.folder)) + 1) << c.what;
  }
}

TEST_F(NamingTest, PositionAndWeatherMarkUnknownValuesAndKeepTheirDots) {
  gFileNameSettings.gps = 1;
  gFileNameSettings.spaceconvert = 0;
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED;
  // Without a valid fix the values are still written, each with a u behind it. The question mark
  // in the weather text turns into the same u.
  gGpsState.FixValid = 0;
  // 1.5, 2.25 and 3 are exact in a float, so the six printed decimals are certain.
  gGpsState.Latitude = 1.5f;
  gGpsState.Longitude = 2.25f;
  gGpsState.Elevation = 3.0f;
  gWeatherTextSource = [](char* text) { std::strcpy(text, " temp=20.1?"); };
  // A source name without extension must not cut the position's last dot away.
  gConfig.DeviceType[0] = WAV_FILE;
  std::strcpy(gConfig.WavSourcePath[0], "D:\\in\\noext");
  EXPECT_EQ(WavName(0),
            "C:\\Data\\ch1\\T lat=1.500000u lon=2.250000u ele=3.000000u temp=20.1u 0000012 noext.wav");

  // With a fix the u disappears. Weather, source name and track number are all gone now, so the
  // name ends in ele=3.000000, and that dot must not be taken for the start of an extension.
  gGpsState.FixValid = 1;
  gWeatherTextSource = nullptr;
  gConfig.DeviceType[0] = SOUND_CARD;
  gFileNameSettings.track = 0;
  EXPECT_EQ(WavName(0), "C:\\Data\\ch1\\T lat=1.500000 lon=2.250000 ele=3.000000.wav");
}

// A weather value may hold characters Windows refuses in a name (a Kestrel field with its CR,
// a generic log column "1/2"); the recording must still be created.
TEST_F(NamingTest, WeatherValuesNeverPutRefusedCharactersIntoTheName) {
  // The gps option lets the weather text in as well; the expected name holds no position at all.
  gFileNameSettings.gps = 1;
  gFileNameSettings.spaceconvert = 0;
  gFileNameSettings.track = 0;
  // Blanks are not converted here, so the underscores come from replaced characters alone: one
  // each for the CR, the slash and the colon, then six for * " < > | and the backslash. The dot in
  // 21.5 stays.
  gWeatherTextSource = [](char* text) { std::strcpy(text, " temp=21.5\r hum=1/2 dir=a:b*\"<>|\\"); };
  EXPECT_EQ(WavName(0), "C:\\Data\\ch1\\T temp=21.5_ hum=1_2 dir=a_b______.wav");
}

// Building a name with subfolders on hands the number to gSubfolderNumberWriter, and
// gWrittenSubfolderNumbers collects what was handed over. An unchanged number is handed over
// again, so two names give 7 and 7, and building a name does not count it up.
TEST_F(NamingTest, SubfolderNumberIsStoredEachTimeItIsUsed) {
  WavName(0);
  EXPECT_TRUE(gWrittenSubfolderNumbers.empty());
  gFileNameSettings.subfolders = 1;
  gFileNameSettings.subfoldernumber = 7;
  WavName(0);
  WavName(1);
  EXPECT_EQ(gWrittenSubfolderNumbers, (std::vector<int32_t>{7, 7}));
  // A null writer is allowed: the name is still built, here for the second channel.
  gSubfolderNumberWriter = nullptr;
  EXPECT_EQ(WavName(1), "C:\\Data\\B007\\ch2\\T0000012.wav");
}

TEST_F(NamingTest, LongPathsAreCutAtTheBufferLimit) {
  // The base has 2031 characters and ch1\T2026-12-14_06-04-11_0000012.wav another 36, so the uncut
  // path would take 2067.
  std::string base(2030, 'b');
  base += "\\";
  std::strcpy(gConfig.BaseDirectory, base.c_str());
  gFileNameSettings.datetime = 1;
  const std::string path = WavName(0);
  // One byte of the buffer belongs to the NUL. The cut falls on the end of the name, and the base
  // directory stays whole.
  EXPECT_EQ(path.size(), static_cast<size_t>(FILE_NAME_PATH_SIZE - 1));
  EXPECT_EQ(path.substr(0, base.size()), base);
}

class PlaybackNameTest : public TempFolderTest {};

TEST_F(PlaybackNameTest, LastPlayedFileAndItsStartTimeFollowAnUnderscore) {
  char savedFolder[sizeof gUserDataFolderPath];
  std::memcpy(savedFolder, gUserDataFolderPath, sizeof savedFolder);
  const FileNameSettings savedNames = gFileNameSettings;
  // These are copies of the text, not pointers into gConfig, which is overwritten below.
  const std::string savedBase = gConfig.BaseDirectory, savedName = gConfig.Name[0];
  const int32_t savedNumber = gConfig.FileNumber[0];
  // The log is looked up in the user data folder, so this sends the lookup to the temporary one.
  std::snprintf(gUserDataFolderPath, sizeof gUserDataFolderPath, "%s", FolderText().c_str());
  // The defaults come first so that playfile and spaceconvert, set below, hold.
  ApplyFileNameDefaults();
  std::strcpy(gConfig.BaseDirectory, "C:\\Data\\");
  std::strcpy(gConfig.Name[0], "ch1");
  gConfig.FileNumber[0] = 3;
  gFileNameSettings.playfile = 1;
  gFileNameSettings.spaceconvert = 0;

  char path[FILE_NAME_PATH_SIZE];
  BuildWavFileName(0, path);
  EXPECT_STREQ(path, "C:\\Data\\ch1\\T0000003_.wav") << "no playback log yet";
  // The last entry counts. Its time 06:01:02,500 becomes 060102, without colons and milliseconds.
  WriteFile(PathOf("playback.log"),
            "12/14/26 05:00:00,000 C:\\play\\first.wav\r\n12/14/26 06:01:02,500 C:\\play\\lure call.wav\r\n");
  BuildWavFileName(0, path);
  EXPECT_STREQ(path, "C:\\Data\\ch1\\T0000003_lure call 060102.wav");
  // Conversion reaches the blank inside the played name as well as the one before the time.
  gFileNameSettings.spaceconvert = 1;
  BuildWavFileName(0, path);
  EXPECT_STREQ(path, "C:\\Data\\ch1\\T0000003_lure_call_060102.wav");

  // A failed EXPECT does not end the test, so this restoring still runs; a failed ASSERT above
  // would skip it.
  std::memcpy(gUserDataFolderPath, savedFolder, sizeof savedFolder);
  gFileNameSettings = savedNames;
  std::strcpy(gConfig.BaseDirectory, savedBase.c_str());
  std::strcpy(gConfig.Name[0], savedName.c_str());
  gConfig.FileNumber[0] = savedNumber;
}

}  // namespace
