// Shapefile sets of the track logs: the bytes of a set, appends, removal and the structure
// check, read back by ogrinfo and pyshp (native build).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "field/field_alerts.h"
#include "field/shapefiles.h"
#include "field/track_logs.h"
#include "settings/settings_blocks.h"
#include "tests/field_gps/gps_fixture.h"
#include "tests/support/outside_tools.h"

namespace {

// 10:00 UTC, which is 12:00 local time under the offset of 120 minutes set by the fixture.
const uint64_t T0 = UtcFileTime(2026, 5, 1, 10, 0, 0);
// File times count units of 100 ns, so one second is ten million.
constexpr uint64_t SECOND = 10000000;

// Shapefiles mix byte orders: file code, lengths, record numbers and index entries are big-endian,
// while version, shape type and coordinates are little-endian. Shifting makes the result
// independent of the host.
std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string Le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
std::string Le16(uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
// Copies the host's own bytes, so it yields the little-endian doubles of the format on a
// little-endian host.
std::string F64(double v) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &v, 8);
  return s;
}
// The detour through uint8_t keeps bytes from 0x80 upwards from being sign-extended and spoiling
// the higher bits.
uint32_t ReadBe32(const std::string& s, size_t at) {
  return (static_cast<uint8_t>(s[at]) << 24) | (static_cast<uint8_t>(s[at + 1]) << 16) |
         (static_cast<uint8_t>(s[at + 2]) << 8) | static_cast<uint8_t>(s[at + 3]);
}
uint32_t ReadLe32(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8) |
         (static_cast<uint8_t>(s[at + 2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24);
}
uint16_t ReadLe16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}

// Builds one 32-byte dBASE field descriptor: zero-padded name, type at 11, offset in the record at
// 12, length at 16 and decimals at 17. Names may have at most 10 characters, so that a zero
// remains before the type.
std::string Descriptor(const char* name, char type, int offset, int length, int decimals) {
  std::string d(32, '\0');
  std::memcpy(d.data(), name, std::strlen(name));
  d[11] = type;
  d.replace(12, 4, Le32(static_cast<uint32_t>(offset)));
  d[16] = static_cast<char>(length);
  d[17] = static_cast<char>(decimals);
  return d;
}

// One dXML field row for the structure changes.
int gDxmlLength = 5;
// Stands in as the source of dXML rows, with a single row at index 0. The length is read at each
// call, so a test can change the table structure between two appends.
int OneDxmlRow(int index, DxmlFieldRow* row) {
  if (index != 0) return 0;
  *row = DxmlFieldRow{"site", "text", gDxmlLength, "bog", 0};
  return 1;
}

// Saves the global settings that the tests change and gives each test its own folder. The dXML row
// source is among them because it is a bare function pointer that would otherwise stay set for
// later tests.
class ShapefilesTest : public GpsTest {
 protected:
  GpsTestFolder temp_;
  int32_t savedSubfolders_ = 0;
  int32_t savedFieldCount_ = 0;
  decltype(gDxmlFieldRowSource) savedRows_ = nullptr;

  void SetUp() override {
    GpsTest::SetUp();
    temp_.Make();
    savedSubfolders_ = gFileNameSettings.subfolders;
    savedFieldCount_ = gDxml.FieldCount;
    savedRows_ = gDxmlFieldRowSource;
    // With subfolders off the logs land directly in the temporary folder, where Path() looks for
    // them.
    gFileNameSettings.subfolders = 0;
    clock_.UseOffset(120);
    // This date is what the .dbf header receives as its day of update. It differs from the day of
    // the fix, so a mix-up of the two would show.
    clock_.SetLocal(2026, 7, 5, 9, 0);
  }
  // Restores in the reverse order of SetUp: own settings first, the base fixture last.
  void TearDown() override {
    gFileNameSettings.subfolders = savedSubfolders_;
    gDxml.FieldCount = savedFieldCount_;
    gDxmlFieldRowSource = savedRows_;
    temp_.Remove();
    GpsTest::TearDown();
  }
  std::string Path(const char* name) const { return temp_.PathOf(name); }
  static std::string Read(const std::string& path) { return GpsTestFolder::ReadFile(path); }
  // Writes the fix straight into the shared state, as the parser would leave it. The log functions
  // read their position and time from there.
  static void SetFix(uint64_t time, float lat, float lon, float ele) {
    gGpsState.FixTime = time;
    gGpsState.Latitude = lat;
    gGpsState.Longitude = lon;
    gGpsState.Elevation = ele;
  }
};

TEST_F(ShapefilesTest, OnePointByteForByte) {
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG;
  gGpsSettings.RouteLogFormat = SHAPEFILE;
  const float lat = 60.5f, lon = -123.456789f, ele = 35.0f;
  SetFix(T0, lat, lon, ele);
  ASSERT_EQ(StartRouteLog(temp_.FolderText().c_str()), 1);

  // Builds the 100-byte header shared by .shp and .shx. Lengths count 16-bit words including the
  // header: 72 words are 144 bytes, the header plus one record of 44. With a single point the
  // lower and upper bounds are equal.
  auto header = [&](uint32_t words) {
    return Be32(9994) + std::string(20, '\0') + Be32(words) + Le32(1000) + Le32(11) + F64(lon) + F64(lat) +
           F64(lon) + F64(lat) + F64(ele) + F64(ele) + F64(0) + F64(0);
  };
  // The content length of 18 words covers 4 bytes of type and four doubles, 36 bytes. The 8 bytes
  // of record number and length are not counted, so a record takes 44 bytes in the file.
  const std::string record = Be32(1) + Be32(18) + Le32(11) + F64(lon) + F64(lat) + F64(ele) + F64(0);
  EXPECT_EQ(Read(Path("route.shp")), header(72) + record);
  // One index entry of 8 bytes makes 108 bytes or 54 words. Its offset of 50 words points to byte
  // 100, right behind the header of the .shp.
  EXPECT_EQ(Read(Path("route.shx")), header(54) + Be32(50) + Be32(18));
  EXPECT_EQ(Read(Path("route.prj")),
            "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137,298.257223563]],"
            "PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.017453292519943295]]");
  // Updated on 5 July 2026: 126, 7, 5.
  const std::string dbf = std::string("\x03\x7e\x07\x05", 4) + Le32(1) + Le16(32 + 6 * 32 + 1) + Le16(65) +
                          std::string(20, '\0') + Descriptor("latitude", 'N', 1, 10, 6) +
                          Descriptor("longitiude", 'N', 11, 10, 6) + Descriptor("elevation", 'N', 21, 10, 2) +
                          Descriptor("utc", 'C', 31, 20, 0) + Descriptor("date", 'D', 51, 8, 0) +
                          Descriptor("time", 'C', 59, 6, 0) + "\x0d" +
                          " 60.500000 -123.4567835.000000 2026-05-01T10:00:00Z20260501120000";
  // Fields follow each other without separators and are cut or padded to their width. The
  // longitude -123.456787 has 11 characters and loses its last digit, while 60.500000 gets a
  // trailing space. The record is 1 byte of deletion mark plus 10+10+10+20+8+6, which makes 65.
  EXPECT_EQ(Read(Path("route.dbf")), dbf);
}

TEST_F(ShapefilesTest, ARecordingAndItsTrackAsThreeRecords) {
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::WAV_POSITION | GpsSetupFlags::WAV_TRACKLOG;
  gGpsSettings.RecordingsLogFormat = SHAPEFILE;
  // Steps of 0.0003 degrees are about 33 m, far enough apart for each fix to become a point.
  const float lats[3] = {59.123456f, 59.123756f, 59.124056f};
  const float lons[3] = {17.654321f, 17.654321f, 17.654321f};
  // The highest value comes second and the lowest last, so the Z range in the header has to be
  // widened by both appends, once upwards and once downwards.
  const float eles[3] = {1.5f, 2.25f, -3.75f};
  const std::string wav = temp_.FolderText() + "Grand Caf\xe9 0001.wav";
  SetFix(T0, lats[0], lons[0], eles[0]);
  StartRecordingsLog(0, wav.c_str(), temp_.FolderText().c_str());
  for (int i = 1; i < 3; ++i) {
    SetFix(T0 + 2 * i * SECOND, lats[i], lons[i], eles[i]);
    AppendRecordingsLog(SHAPEFILE, 0);
  }
  // The stop adds no record of its own in this format: the files below still hold three.
  AppendRecordingsLog(SHAPEFILE, 2);
  const std::string shp = Read(Path("recordings.shp")), shx = Read(Path("recordings.shx"));
  const std::string dbf = Read(Path("recordings.dbf"));
  // 100 bytes of header and three records of 44 bytes; the index has 100 and three times 8.
  ASSERT_EQ(shp.size(), 232u);
  EXPECT_EQ(ReadBe32(shp, 24), 116u);
  ASSERT_EQ(shx.size(), 124u);
  EXPECT_EQ(ReadBe32(shx, 24), 62u);
  for (uint32_t n = 1; n <= 3; ++n) {
    EXPECT_EQ(ReadBe32(shp, 100 + 44 * (n - 1)), n);
    // Offsets advance by 22 words per record: 50, 72 and 94.
    EXPECT_EQ(ReadBe32(shx, 100 + 8 * (n - 1)), 50 + 22 * (n - 1));
  }
  EXPECT_EQ(ReadLe32(dbf, 4), 3u);
  // The 65 bytes of a route record plus a file name field of 64.
  EXPECT_EQ(ReadLe16(dbf, 10), 129);
  EXPECT_EQ(dbf.size(), 32u + 7 * 32 + 1 + 3 * 129);
  // Skips the header, the whole first record and the deletion mark of the second. Later points of
  // a recording carry its name followed by the time since its start, here 2.0 s.
  EXPECT_EQ(dbf.substr(32 + 7 * 32 + 1 + 129 + 1, 26), "Grand Caf\xe9 0001.wav 2.0 s ");
  // Zmin and Zmax hold the lowest and highest elevation.
  double zmin, zmax;
  std::memcpy(&zmin, shp.data() + 68, 8);
  std::memcpy(&zmax, shp.data() + 76, 8);
  EXPECT_EQ(zmin, -3.75);
  EXPECT_EQ(zmax, 2.25);
#if !defined(_WIN32)
  std::string out;
  ASSERT_EQ(RunTool(std::string(SHAPEFILE_READER) + " '" + Path("recordings.shp") + "'", &out), 0) << out;
  double x, y, z;
  // The reader prints the field names on its first line, so the points start on the second.
  const char* line = std::strchr(out.c_str(), '\n') + 1;
  EXPECT_NE(out.find("fields filename,latitude,longitiude,elevation,utc,date,time"), std::string::npos) << out;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(std::sscanf(line, "%lf %lf %lf", &x, &y, &z), 3) << out;
    // The coordinates are doubles made from floats without loss. Comparing with the literal as a
    // double instead would fail at this tolerance.
    EXPECT_NEAR(x, static_cast<double>(lons[i]), 1e-9);
    EXPECT_NEAR(y, static_cast<double>(lats[i]), 1e-9);
    EXPECT_NEAR(z, static_cast<double>(eles[i]), 1e-9);
    line = std::strchr(line, '\n') + 1;
  }
  EXPECT_NE(out.find("0001.wav 4.0 s"), std::string::npos) << out;
  ASSERT_EQ(RunTool("ogrinfo -ro -al -q '" + Path("recordings.shp") + "'", &out), 0) << out;
  EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
  EXPECT_NE(out.find("POINT ZM (17.6543216705322 59.1240577697754 -3.75 0)"), std::string::npos) << out;
  // The attribute table has six decimals, so 17.65432167 is rounded up here, while the geometry
  // above keeps the full value.
  EXPECT_NE(out.find("longitiude (Real) = 17.654322"), std::string::npos) << out;
#endif
}

TEST_F(ShapefilesTest, RemoveLastAndTheNextNumber) {
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG;
  gGpsSettings.RouteLogFormat = SHAPEFILE;
  SetFix(T0, 60.0f, 24.0f, 0.0f);
  StartRouteLog(temp_.FolderText().c_str());
  // Together with the start this makes three points, 0.001 degrees or about 111 m apart.
  for (int i = 1; i < 3; ++i) {
    SetFix(T0 + i * SECOND, 60.0f + i * 0.001f, 24.0f, 0.0f);
    AppendRouteLog(SHAPEFILE, 0);
  }
  const std::string shpPath = Path("route.shp");
  // Removal has to shorten all three files together and correct their counts: two records leave
  // 100+88 bytes in the .shp, 100+16 in the .shx and 2 in the .dbf header.
  ASSERT_EQ(RemoveLastShapefilePoint(shpPath.c_str()), 1);
  std::string shp = Read(shpPath), shx = Read(Path("route.shx")), dbf = Read(Path("route.dbf"));
  EXPECT_EQ(ReadLe32(dbf, 4), 2u);
  EXPECT_EQ(ReadBe32(shp, 24), 94u);
  EXPECT_EQ(shp.size(), 188u);
  EXPECT_EQ(ReadBe32(shx, 24), 58u);
  EXPECT_EQ(shx.size(), 116u);
  EXPECT_EQ(dbf.size(), 32u + 6 * 32 + 1 + 2 * 65);
  // The next point takes the number of the removed one.
  SetFix(T0 + 9 * SECOND, 61.0f, 24.0f, 0.0f);
  AppendRouteLog(SHAPEFILE, 0);
  shp = Read(shpPath);
  EXPECT_EQ(ReadBe32(shp, 100 + 2 * 44), 3u);
  // Empties the set down to the bare headers. The set itself stays and can take points again.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(RemoveLastShapefilePoint(shpPath.c_str()), 1);
  const std::string emptyShp = Read(shpPath), emptyDbf = Read(Path("route.dbf"));
  EXPECT_EQ(emptyShp.size(), 100u);
  // Removing from an empty set succeeds and changes no byte, so a caller need not count points
  // first.
  EXPECT_EQ(RemoveLastShapefilePoint(shpPath.c_str()), 1);
  EXPECT_EQ(Read(shpPath), emptyShp);
  EXPECT_EQ(Read(Path("route.dbf")), emptyDbf);
  SetFix(T0 + 20 * SECOND, 62.0f, 24.0f, 0.0f);
  AppendRouteLog(SHAPEFILE, 0);
  EXPECT_EQ(ReadBe32(Read(shpPath), 100), 1u);
  // A set that does not exist is a failure, unlike an empty one.
  EXPECT_EQ(RemoveLastShapefilePoint(Path("none.shp").c_str()), 0);
}

TEST_F(ShapefilesTest, TwoStructureChangesKeepBothEarlierSets) {
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG;
  gGpsSettings.RouteLogFormat = SHAPEFILE;
  gStatusEnabled = 1;
  gDxmlFieldRowSource = OneDxmlRow;
  // A field is defined, but dXML input is still off, so it must not count yet and the record stays
  // at 65.
  gDxml.FieldCount = 1;
  SetFix(T0, 60.0f, 24.0f, 0.0f);
  StartRouteLog(temp_.FolderText().c_str());
  EXPECT_EQ(ExpectedDbfRecordLength(1), 65);
  const std::string first = Read(Path("route.dbf"));

  gDxml.Flags = DxmlFlags::ENABLED;  // dXML input switched on
  EXPECT_EQ(ExpectedDbfRecordLength(1), 70);
  // The argument 1 asks for the route table and 0 for the recordings table, which has the 64 bytes
  // of the file name on top: 65+64+5 is 134.
  EXPECT_EQ(ExpectedDbfRecordLength(0), 134);
  SetFix(T0 + 60 * SECOND, 60.01f, 24.0f, 0.0f);
  // The table on disk has records of 65 bytes where 70 are expected now. Appending would shift all
  // fields, so the whole set is moved to route_old and a new one is started.
  AppendRouteLog(SHAPEFILE, 0);
  EXPECT_EQ(Read(Path("route_old.dbf")), first);
  for (const char* ext : {"shp", "shx", "prj"})
    EXPECT_TRUE(GpsTestFolder::Exists(Path((std::string("route_old.") + ext).c_str()))) << ext;
  const std::string second = Read(Path("route.dbf"));
  EXPECT_EQ(ReadLe16(second, 10), 70);
  // The dXML value comes last in the record and is padded from "bog" to its width of 5.
  EXPECT_EQ(second.substr(second.size() - 5), "bog  ");
  EXPECT_EQ(QueuedFieldAlertCount(), 1);

  // Two widths give two record lengths, 70 and 72, which is how the change is noticed.
  gDxmlLength = 7;  // the field changed
  SetFix(T0 + 120 * SECOND, 60.02f, 24.0f, 0.0f);
  AppendRouteLog(SHAPEFILE, 0);
  gDxmlLength = 5;
  EXPECT_EQ(Read(Path("route_old.dbf")), first);
  // The name route_old is taken by the first set, so the second gets a number and the first is
  // left untouched.
  EXPECT_EQ(Read(Path("route_old2.dbf")), second);
  EXPECT_EQ(ReadLe16(Read(Path("route.dbf")), 10), 72);
  // The new set numbers its records from 1 again.
  EXPECT_EQ(ReadBe32(Read(Path("route.shp")), 100), 1u);
}

TEST_F(ShapefilesTest, RenameMovesTheWholeSetOrNothing) {
  gGpsSettings.SetupFlags = GpsSetupFlags::ENABLED | GpsSetupFlags::ROUTE_LOG;
  gGpsSettings.RouteLogFormat = SHAPEFILE;
  SetFix(T0, 60.0f, 24.0f, 0.0f);
  StartRouteLog(temp_.FolderText().c_str());
  // A .dbf in the way: nothing is renamed.
  GpsTestFolder::WriteFile(Path("moved.dbf"), "other");
  // One occupied name is enough to refuse the rename. A set torn apart under two names could not
  // be opened as one table.
  EXPECT_EQ(RenameShapefileSet(Path("route.shp").c_str(), Path("moved.shp").c_str()), 0);
  for (const char* name : {"route.shp", "route.shx", "route.dbf", "route.prj"})
    EXPECT_TRUE(GpsTestFolder::Exists(Path(name))) << name;
  EXPECT_FALSE(GpsTestFolder::Exists(Path("moved.shp")));
  EXPECT_EQ(Read(Path("moved.dbf")), "other");
  std::filesystem::remove(Path("moved.dbf"));
  EXPECT_EQ(RenameShapefileSet(Path("route.shp").c_str(), Path("moved.shp").c_str()), 1);
  for (const char* name : {"moved.shp", "moved.shx", "moved.dbf", "moved.prj"})
    EXPECT_TRUE(GpsTestFolder::Exists(Path(name))) << name;
  EXPECT_EQ(ReadDbfRecordLength(Path("moved.dbf").c_str()), 65);
  // The old .dbf is gone by now, and a file that cannot be read gives a length of 0.
  EXPECT_EQ(ReadDbfRecordLength(Path("route.dbf").c_str()), 0);
}

TEST_F(ShapefilesTest, DxmlFieldTypes) {
  // Text and numbers are padded or cut to the given length, so "12345" in 3 places becomes "123".
  // Date and bool ignore the given length: a date loses its dashes and takes 8 places, a bool
  // takes 1.
  struct Case {
    DxmlFieldRow row;
    char type;
    int length;
    const char* value;
  } cases[] = {
      {{"observer name", "text", 6, "Ann", 0}, 'C', 6, "Ann   "},
      {{"count", "int", 3, "12345", 0}, 'I', 3, "123"},
      {{"temp", "float", 5, "7.5", 0}, 'F', 5, "7.5  "},
      {{"day", "date", 10, "2026-07-05", 0}, 'D', 8, "20260705"},
      {{"dusk", "time", 5, "21:40", 0}, 'C', 5, "21:40"},
      {{"rain", "bool", 5, "", 1}, 'L', 1, "1"},
  };
  // Static, because the row source is a plain function pointer and a lambda with captures would
  // not convert to one.
  static DxmlFieldRow row;
  gDxml.FieldCount = 1;
  gDxmlFieldRowSource = [](int index, DxmlFieldRow* out) {
    if (index != 0) return 0;
    *out = row;
    return 1;
  };
  for (const Case& c : cases) {
    row = c.row;
    char name[11], type = 0, value[300];
    int length = 0;
    ASSERT_EQ(GetDxmlDbfField(0, name, &type, &length, value), 1) << c.row.Name;
    // Names are limited to 10 characters, with the eleventh byte for the closing zero: "observer
    // name" becomes "observer n".
    EXPECT_EQ(std::string(name), c.row.Name.substr(0, 10));
    EXPECT_EQ(type, c.type) << c.row.Name;
    EXPECT_EQ(length, c.length) << c.row.Name;
    EXPECT_STREQ(value, c.value) << c.row.Name;
  }
  char name[11], type, value[300];
  int length;
  EXPECT_EQ(GetDxmlDbfField(1, name, &type, &length, value), 0);
  // Without a source the field is reported as absent even though FieldCount is still 1.
  gDxmlFieldRowSource = nullptr;
  EXPECT_EQ(GetDxmlDbfField(0, name, &type, &length, value), 0);
}

}  // namespace
