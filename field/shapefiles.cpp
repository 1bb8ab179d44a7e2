/*
 * Keeps GPS points in sets of four files with a common stem: shapes, index, attributes and
 * projection. AppendShapefilePoints compares the attribute layout with the settings, opens or
 * creates the set, adds one record per point to three of the files and then brings their headers
 * up to date. DXML fields widen the attribute record, so a change of settings can make an old set
 * unfit; it is then renamed aside. Records at the same position in the three files describe the
 * same point. The functions that change a set hold TrackLogLock, which is recursive because they
 * call one another.
 */
#include "field/shapefiles.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "common/clock.h"
#include "field/field_alerts.h"
#include "field/field_services.h"
#include "field/track_log_files.h"
#include "field/track_logs.h"
#include "settings/settings_blocks.h"

const char* const SHAPEFILE_PROJECTION =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137,298.257223563]],"
    "PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.017453292519943295]]";

// Fills the row for an index and returns 0 when it has none. While the pointer is null there are
// no DXML fields.
int (*gDxmlFieldRowSource)(int index, DxmlFieldRow* row);

namespace {

constexpr int HEADER_BYTES = 100;
// An 8-byte record header and 36 bytes of content: the shape type and four doubles. Headers count
// 16-bit words, so the main header is 50 words, a record 22 and an index entry 4, the numbers used
// in the length sums below.
constexpr int RECORD_BYTES = 44;
constexpr int INDEX_BYTES = 8;
constexpr int32_t FILE_CODE = 9994;
constexpr int32_t VERSION = 1000;
constexpr int32_t POINT_Z = 11;
constexpr int32_t CONTENT_WORDS = 18;
constexpr int DBF_HEADER_BYTES = 32;
constexpr int DBF_FIELD_BYTES = 32;
// The attribute record of a recording without DXML: 1 for the deletion mark, 64 for the file name
// and 10 + 10 + 10 + 20 + 8 + 6 for the fixed fields. It has to follow any change of those widths.
constexpr int RECORDING_FIXED_LENGTH = 129;
constexpr int DXML_VALUE_MAX = 256;

const char* const SET_EXTENSIONS[] = {".shp", ".shx", ".dbf", ".prj"};

struct DbfField {
  char Name[11];
  char Type;
  int Length;
  int Decimals;
};

const DbfField RECORDING_FIELD = {"filename", 'C', 64, 0};
// AttributeRecord writes its cells in this order and repeats the widths, so both must change
// together.
const DbfField FIXED_FIELDS[] = {
    {"latitude", 'N', 10, 6}, {"longitiude", 'N', 10, 6}, {"elevation", 'N', 10, 2},
    {"utc", 'C', 20, 0},      {"date", 'D', 8, 0},         {"time", 'C', 6, 0},
};

std::string Member(const std::string& shp, const char* extension) {
  const size_t dot = shp.find_last_of('.');
  const size_t folder = shp.find_last_of("\\/");
  // A dot counts only behind the last folder separator: "logs.d\track" has no extension and
  // becomes "logs.d\track.shx", not "logs.shx".
  const std::string stem = dot == std::string::npos || (folder != std::string::npos && dot < folder) ? shp : shp.substr(0, dot);
  return stem + extension;
}

// Record numbers, lengths and offsets are big-endian in a shapefile, while types and coordinates
// are little-endian, so the two kinds of helper must not be mixed up.
void PutBig(uint8_t* at, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  SwapBytes32(&v);
  std::memcpy(at, &v, 4);
}
int32_t GetBig(const uint8_t* at) {
  uint32_t v;
  std::memcpy(&v, at, 4);
  SwapBytes32(&v);
  return static_cast<int32_t>(v);
}
void PutLittle32(uint8_t* at, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutLittle16(uint8_t* at, int value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
int GetLittle16(const uint8_t* at) { return at[0] | (at[1] << 8); }
int32_t GetLittle32(const uint8_t* at) {
  return static_cast<int32_t>(at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24));
}
// Copied bytewise, since offsets such as 12 and 36 are not aligned for a double.
void PutDouble(uint8_t* at, double value) { std::memcpy(at, &value, 8); }
double GetDouble(const uint8_t* at) {
  double v;
  std::memcpy(&v, at, 8);
  return v;
}

void BuildMainHeader(uint8_t* header, int32_t lengthWords) {
  std::memset(header, 0, HEADER_BYTES);
  PutBig(header, FILE_CODE);
  PutBig(header + 24, lengthWords);
  PutLittle32(header + 28, VERSION);
  PutLittle32(header + 32, POINT_Z);
  // An empty box that the first record sets: minima 1e8, maxima -1e8.
  const int minima[] = {36, 44, 68, 84};
  // The offsets pair up as x 36 and 52, y 44 and 60, z 68 and 76, m 84 and 92;
  // UpdateShapefileHeaders uses the same ones.
  const int maxima[] = {52, 60, 76, 92};
  for (int at : minima) PutDouble(header + at, 1e8);
  for (int at : maxima) PutDouble(header + at, -1e8);
}

bool ReadAt(FILE* f, int64_t at, void* data, size_t size) {
  return SeekTrackLogFile(f, at, SEEK_SET) == 0 && std::fread(data, 1, size, f) == size;
}
bool WriteAt(FILE* f, int64_t at, const void* data, size_t size) {
  return SeekTrackLogFile(f, at, SEEK_SET) == 0 && std::fwrite(data, 1, size, f) == size;
}

bool DxmlOn() { return (gDxml.Flags & DxmlFlags::ENABLED) != 0; }

// Lists the columns in file order: the file name (recordings only), the fixed fields, then the
// DXML fields. dxmlValues, when given, receives one value for each DXML field, which lets
// AttributeRecord tell where those columns begin.
std::vector<DbfField> LayoutFields(int routeLayout, std::vector<std::string>* dxmlValues) {
  std::vector<DbfField> fields;
  if (!routeLayout) fields.push_back(RECORDING_FIELD);
  for (const DbfField& f : FIXED_FIELDS) fields.push_back(f);
  if (DxmlOn()) {
    for (int i = 0;; ++i) {
      DbfField f{};
      int length = 0;
      char value[DXML_VALUE_MAX + 1];
      if (!GetDxmlDbfField(i, f.Name, &f.Type, &length, value)) break;
      f.Length = length;
      fields.push_back(f);
      if (dxmlValues) dxmlValues->push_back(value);
    }
  }
  return fields;
}

// Left-aligned, padded with blanks, cut at the length.
void PutText(std::string* record, const std::string& value, int length) {
  std::string cell = value.substr(0, static_cast<size_t>(length));
  cell.resize(static_cast<size_t>(length), ' ');
  *record += cell;
}

std::string Fixed(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

std::string AttributeRecord(int routeLayout, const ShapefilePoint& p, const std::vector<std::string>& dxmlValues,
                            const std::vector<DbfField>& fields) {
  // The blank is the deletion mark of a live record and the reason why RecordLengthOf starts at 1.
  std::string record = " ";
  if (!routeLayout) PutText(&record, p.FileName, 64);
  // The number is cut on the right to fit the cell: "-123.456789" is stored as "-123.45678".
  PutText(&record, Fixed(p.Fix.Latitude), 10);
  PutText(&record, Fixed(p.Fix.Longitude), 10);
  PutText(&record, Fixed(p.Fix.Elevation), 10);
  char utc[40], local[40];
  FormatIsoTime(p.Fix.FixTime, utc, 0);
  FormatIsoTime(p.Fix.FixTime, local, 1);
  PutText(&record, utc, 20);
  // YYYY-MM-DD hh:mm:ss: the digits of the date and of the time.
  const std::string l = local;
  // A text shorter than 19 characters leaves the date and time cells blank, so the record keeps
  // its length.
  PutText(&record, l.size() >= 19 ? l.substr(0, 4) + l.substr(5, 2) + l.substr(8, 2) : "", 8);
  PutText(&record, l.size() >= 19 ? l.substr(11, 2) + l.substr(14, 2) + l.substr(17, 2) : "", 6);
  // A recording with two DXML fields has 9 columns, so the DXML widths start at index 7.
  const size_t fixedCount = fields.size() - dxmlValues.size();
  for (size_t i = 0; i < dxmlValues.size(); ++i) PutText(&record, dxmlValues[i], fields[fixedCount + i].Length);
  return record;
}

void TodayInto(uint8_t* date) {
  const CalendarTime now = ReadLocalTime();
  // The year takes one byte, counted from 1900.
  date[0] = static_cast<uint8_t>(now.Year - 1900);
  date[1] = static_cast<uint8_t>(now.Month);
  date[2] = static_cast<uint8_t>(now.Day);
}

int RecordLengthOf(const std::vector<DbfField>& fields) {
  int length = 1;
  for (const DbfField& f : fields) length += f.Length;
  return length;
}

// The .shx, .prj and .dbf of a set whose .shp header has just been written.
int CreateShapefileSet(const std::string& shp, const uint8_t* header, FILE** dbf, FILE** shx,
                       const std::vector<DbfField>& fields) {
  *shx = CreateTrackLogFile(Member(shp, ".shx").c_str());
  if (!*shx || std::fwrite(header, 1, HEADER_BYTES, *shx) != HEADER_BYTES) {
    QueueFieldAlert("SHP", ("Cannot create the specified .shx file! " + Member(shp, ".shx")).c_str());
    return 0;
  }
  FILE* prj = CreateTrackLogFile(Member(shp, ".prj").c_str());
  const bool prjWritten = prj && WriteText(prj, SHAPEFILE_PROJECTION);
  // Closed at once, as the projection text does not change when points are added.
  if (prj) std::fclose(prj);
  if (!prjWritten) {
    QueueFieldAlert("SHP", ("Cannot create the specified .prj file! " + Member(shp, ".prj")).c_str());
    return 0;
  }
  *dbf = CreateTrackLogFile(Member(shp, ".dbf").c_str());
  if (!*dbf) {
    QueueFieldAlert("SHP", ("Cannot create the specified .dbf file! " + Member(shp, ".dbf")).c_str());
    return 0;
  }
  // One block of 32 bytes, one for each field and the end mark: seven fields give 257 bytes, which
  // is also where the first record starts.
  std::vector<uint8_t> h(DBF_HEADER_BYTES + DBF_FIELD_BYTES * fields.size() + 1, 0);
  h[0] = 3;
  PutLittle16(&h[8], static_cast<int>(h.size()));
  PutLittle16(&h[10], RecordLengthOf(fields));
  // Field offsets count from the deletion mark, so the first field sits at 1.
  int offset = 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    uint8_t* d = &h[DBF_HEADER_BYTES + DBF_FIELD_BYTES * i];
    // At most 10 characters are copied; the eleventh byte stays zero and ends the name.
    std::memcpy(d, fields[i].Name, strnlen(fields[i].Name, 10));
    d[11] = static_cast<uint8_t>(fields[i].Type);
    PutLittle32(d + 12, offset);
    d[16] = static_cast<uint8_t>(fields[i].Length);
    d[17] = static_cast<uint8_t>(fields[i].Decimals);
    offset += fields[i].Length;
  }
  h.back() = 0x0D;
  return std::fwrite(h.data(), 1, h.size(), *dbf) == h.size() ? 1 : 0;
}

void UpdateShapefileHeaders(FILE* shp, FILE* dbf, FILE* shx, int32_t n, const ShapefilePoint* points, int count) {
  uint8_t header[HEADER_BYTES];
  if (!ReadAt(shp, 0, header, sizeof header)) return;
  // The length covers header and records in words: three records give 50 + 66 = 116 words, or 232
  // bytes.
  PutBig(header + 24, 50 + 22 * n);
  // Only the new points are compared, as the header already holds the box of the earlier ones.
  for (int i = 0; i < count; ++i) {
    const double x = points[i].Fix.Longitude, y = points[i].Fix.Latitude, z = points[i].Fix.Elevation, m = 0;
    const double values[] = {x, y, z, m};
    const int minAt[] = {36, 44, 68, 84};
    const int maxAt[] = {52, 60, 76, 92};
    for (int k = 0; k < 4; ++k) {
      if (values[k] < GetDouble(header + minAt[k])) PutDouble(header + minAt[k], values[k]);
      if (values[k] > GetDouble(header + maxAt[k])) PutDouble(header + maxAt[k], values[k]);
    }
  }
  WriteAt(shp, 0, header, sizeof header);
  // The index has the same header except for its own length: three records give 62 words, or 124
  // bytes.
  PutBig(header + 24, 50 + 4 * n);
  WriteAt(shx, 0, header, sizeof header);
  uint8_t dbfHead[8];
  if (ReadAt(dbf, 0, dbfHead, sizeof dbfHead)) {
    // The date takes bytes 1 to 3 and the record count bytes 4 to 7, so the first eight bytes are
    // enough.
    TodayInto(dbfHead + 1);
    PutLittle32(dbfHead + 4, n);
    WriteAt(dbf, 0, dbfHead, sizeof dbfHead);
  }
}

void CloseAll(FILE* a, FILE* b, FILE* c) {
  if (a) std::fclose(a);
  if (b) std::fclose(b);
  if (c) std::fclose(c);
}

}  // namespace

void SwapBytes32(uint32_t* value) {
  const uint32_t v = *value;
  *value = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

int ExpectedDbfRecordLength(int routeLayout) { return RecordLengthOf(LayoutFields(routeLayout, nullptr)); }

int ReadDbfRecordLength(const char* dbfPath) {
  FILE* f = OpenTrackLogFile(dbfPath);
  if (!f) return 0;
  uint8_t head[DBF_HEADER_BYTES];
  const size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  // The record length lies in bytes 10 and 11. 0 stands for a file that is absent or too short,
  // which callers take as nothing to compare with.
  return got >= 12 ? GetLittle16(head + 10) : 0;
}

int RenameShapefileSet(const char* oldShpPath, const char* newShpPath) {
  std::lock_guard<std::recursive_mutex> hold(TrackLogLock());
  if (!TrackLogFileExists(oldShpPath)) return 0;
  int done = 0;
  bool failed = false;
  // done counts the members dealt with in array order, so the way back covers just those before
  // the failure.
  for (const char* extension : SET_EXTENSIONS) {
    const std::string from = Member(oldShpPath, extension);
    if (!TrackLogFileExists(from.c_str())) {
      ++done;  // a member the set lacks
      continue;
    }
    if (!RenameTrackLogFile(from.c_str(), Member(newShpPath, extension).c_str())) {
      failed = true;
      break;
    }
    ++done;
  }
  if (!failed) return 1;
  // Puts back what was renamed: a set is never left split over two names.
  for (int i = 0; i < done; ++i) {
    const std::string to = Member(newShpPath, SET_EXTENSIONS[i]);
    if (TrackLogFileExists(to.c_str())) RenameTrackLogFile(to.c_str(), Member(oldShpPath, SET_EXTENSIONS[i]).c_str());
  }
  return 0;
}

int CheckShapefileStructure(const char* shpPath, int routeLayout) {
  std::lock_guard<std::recursive_mutex> hold(TrackLogLock());
  const int length = ReadDbfRecordLength(Member(shpPath, ".dbf").c_str());
  // Only the total record length is compared. Without a readable .dbf there is no layout to
  // disagree with, and the set passes.
  if (length == 0 || length == ExpectedDbfRecordLength(routeLayout)) return 1;
  std::string aside;
  for (int n = 1; aside.empty(); ++n) {
    // Tries "_old", then "_old2", "_old3" and so on, and takes the first name under which none of
    // the four members exists.
    const std::string candidate = PathWithSuffix(shpPath, n == 1 ? "_old" : "_old" + std::to_string(n));
    bool free = true;
    for (const char* extension : SET_EXTENSIONS) free = free && !TrackLogFileExists(Member(candidate, extension).c_str());
    if (free) aside = candidate;
  }
  std::string text = std::string("The structure of the shapefile ") + shpPath + " has changed.";
  if (RenameShapefileSet(shpPath, aside.c_str()))
    text += " In order to maintain data integrity, the old shapefile has therefore been renamed to: " + aside;
  else
    text += " Renaming to " + aside + " failed!";
  QueueFieldAlert("SHP", text.c_str());
  return 0;
}

int AppendShapefilePoints(const char* shpPath, int routeLayout, const ShapefilePoint* points, int count) {
  std::lock_guard<std::recursive_mutex> hold(TrackLogLock());
  // The result can be ignored because the length is read again below. After a successful renaming
  // it is 0, and a new set is started.
  CheckShapefileStructure(shpPath, routeLayout);
  std::vector<std::string> dxmlValues;
  const std::vector<DbfField> fields = LayoutFields(routeLayout, &dxmlValues);
  // A set that could not be put aside keeps its old layout: the points are lost, not mixed in.
  const int length = ReadDbfRecordLength(Member(shpPath, ".dbf").c_str());
  if (length != 0 && length != RecordLengthOf(fields)) return 0;

  FILE* dbf = nullptr;
  FILE* shx = nullptr;
  int32_t n = 0;
  FILE* shp = OpenTrackLogFile(shpPath);
  if (!shp) {
    // A file that is there but cannot be opened must not be taken for a new set.
    if (TrackLogFileExists(shpPath)) return 0;
    shp = CreateTrackLogFile(shpPath);
    if (!shp) return 0;
    uint8_t header[HEADER_BYTES];
    // The length is provisional; UpdateShapefileHeaders enters the real one after the records are
    // written.
    BuildMainHeader(header, 0);
    if (std::fwrite(header, 1, HEADER_BYTES, shp) != HEADER_BYTES || !CreateShapefileSet(shpPath, header, &dbf, &shx, fields)) {
      CloseAll(shp, dbf, shx);
      return 0;
    }
  } else {
    dbf = OpenTrackLogFile(Member(shpPath, ".dbf").c_str());
    shx = dbf ? OpenTrackLogFile(Member(shpPath, ".shx").c_str()) : nullptr;
    if (!dbf || !shx) {
      CloseAll(shp, dbf, shx);
      return 0;
    }
    SeekTrackLogFile(dbf, 0, SEEK_END);
    SeekTrackLogFile(shx, 0, SEEK_END);
    SeekTrackLogFile(shp, 0, SEEK_END);
    const int64_t size = TellTrackLogFile(shp);
    uint8_t last[RECORD_BYTES];
    // Numbering goes on from the last record, whose number is the first field of the final 44
    // bytes. A file with only a header leaves n at 0.
    if (size > HEADER_BYTES && ReadAt(shp, size - RECORD_BYTES, last, sizeof last)) n = GetBig(last);
    // Reading the last record moved the position, and a stream needs a seek between reading and
    // writing anyway.
    SeekTrackLogFile(shp, 0, SEEK_END);
  }
  bool ok = true;
  for (int i = 0; i < count && ok; ++i) {
    ++n;
    const std::string record = AttributeRecord(routeLayout, points[i], dxmlValues, fields);
    uint8_t shape[RECORD_BYTES];
    PutBig(shape, n);
    PutBig(shape + 4, CONTENT_WORDS);
    PutLittle32(shape + 8, POINT_Z);
    // Longitude is x and comes first, unlike the attribute record, where latitude leads.
    PutDouble(shape + 12, points[i].Fix.Longitude);
    PutDouble(shape + 20, points[i].Fix.Latitude);
    PutDouble(shape + 28, points[i].Fix.Elevation);
    PutDouble(shape + 36, 0.0);
    uint8_t index[INDEX_BYTES];
    // Where record n starts, in words: 50 for the first, 72 for the second.
    PutBig(index, 50 + 22 * (n - 1));
    PutBig(index + 4, CONTENT_WORDS);
    ok = WriteText(dbf, record) && std::fwrite(shape, 1, sizeof shape, shp) == sizeof shape &&
         std::fwrite(index, 1, sizeof index, shx) == sizeof index;
  }
  // Comes last because the headers need the final record number.
  UpdateShapefileHeaders(shp, dbf, shx, n, points, count);
  CloseAll(dbf, shx, shp);
  return ok ? 1 : 0;
}

int RemoveLastShapefilePoint(const char* shpPath) {
  std::lock_guard<std::recursive_mutex> hold(TrackLogLock());
  FILE* dbf = OpenTrackLogFile(Member(shpPath, ".dbf").c_str());
  if (!dbf) return 0;
  uint8_t head[DBF_HEADER_BYTES];
  if (!ReadAt(dbf, 0, head, sizeof head)) {
    std::fclose(dbf);
    return 0;
  }
  // The count in the .dbf header sets the new length for all three files. An empty set has nothing
  // to remove and counts as success.
  const int32_t count = GetLittle32(head + 4);
  if (count <= 0) {
    std::fclose(dbf);
    return 1;
  }
  const int32_t n = count - 1;
  const int recordLength = GetLittle16(head + 10);
  PutLittle32(head + 4, n);
  TodayInto(head + 1);
  WriteAt(dbf, 0, head, sizeof head);
  SeekTrackLogFile(dbf, 0, SEEK_END);
  // No end mark is written behind the records, so the last record is exactly the final
  // recordLength bytes.
  CutTrackLogFile(dbf, TellTrackLogFile(dbf) - recordLength);
  std::fclose(dbf);

  FILE* shp = OpenTrackLogFile(shpPath);
  if (!shp) return 0;
  uint8_t header[HEADER_BYTES];
  const bool read = ReadAt(shp, 0, header, sizeof header);
  if (read) {
    // Only the length is changed. The box keeps its extent, since the header does not tell which
    // point set it.
    PutBig(header + 24, 50 + 22 * n);
    WriteAt(shp, 0, header, sizeof header);
    SeekTrackLogFile(shp, 0, SEEK_END);
    CutTrackLogFile(shp, TellTrackLogFile(shp) - RECORD_BYTES);
  }
  std::fclose(shp);
  if (!read) return 0;

  FILE* shx = OpenTrackLogFile(Member(shpPath, ".shx").c_str());
  if (!shx) return 0;
  // The header read from the .shp serves the index too, once it holds the index length.
  PutBig(header + 24, 50 + 4 * n);
  WriteAt(shx, 0, header, sizeof header);
  SeekTrackLogFile(shx, 0, SEEK_END);
  CutTrackLogFile(shx, TellTrackLogFile(shx) - INDEX_BYTES);
  std::fclose(shx);
  return 1;
}

// The caller provides 11 bytes for name and DXML_VALUE_MAX + 1 for value. Returns 0 behind the
// last field, which is how the loops over the fields end.
int GetDxmlDbfField(int index, char* name, char* type, int* length, char* value) {
  DxmlFieldRow row{};
  if (index < 0 || index >= gDxml.FieldCount || !gDxmlFieldRowSource || !gDxmlFieldRowSource(index, &row)) return 0;
  std::snprintf(name, 11, "%.10s", row.Name.c_str());
  const std::string& w = row.TypeWord;
  *type = w == "bool" ? 'L' : w == "int" ? 'I' : w == "float" ? 'F' : w == "date" ? 'D' : 'C';
  // A length of zero or less becomes 1, so no column is without width.
  int n = row.Length > 0 ? row.Length : 1;
  if (n > DXML_VALUE_MAX) n = DXML_VALUE_MAX;
  std::string v;
  if (*type == 'D') {
    // A date column always has 8 characters, whatever length the row gives; its text loses the two
    // separators, and a text under 10 characters becomes blanks.
    n = 8;
    const std::string& t = row.Text;
    v = t.size() >= 10 ? t.substr(0, 4) + t.substr(5, 2) + t.substr(8, 2) : "";
  } else if (*type == 'L') {
    n = 1;
    v = row.Checked ? "1" : "0";
  } else {
    v = row.Text;
  }
  // Cut or padded to exactly n characters: "ab" with a length of 5 gets three blanks. Both the
  // record builder and RewriteDbfDxmlFields rely on this fixed width.
  v = v.substr(0, static_cast<size_t>(n));
  v.resize(static_cast<size_t>(n), ' ');
  std::memcpy(value, v.data(), v.size());
  value[v.size()] = '\0';
  *length = n;
  return 1;
}

// Overwrites the DXML cells of the last attribute record in place, so values edited during a
// recording reach the row already written for it. Does nothing unless positions are logged for
// recordings, one is running and the log is a shapefile.
void RewriteDbfDxmlFields() {
  std::lock_guard<std::recursive_mutex> hold(TrackLogLock());
  const uint32_t flags = static_cast<uint32_t>(gGpsSettings.SetupFlags);
  const uint32_t both = GpsSetupFlags::ENABLED | GpsSetupFlags::WAV_POSITION;
  if ((flags & both) != both || !gGpsState.RecordingWavPath[0] || gGpsSettings.RecordingsLogFormat != SHAPEFILE) return;
  FILE* dbf = OpenTrackLogFile(Member(gGpsState.RecordingsLogPath, ".dbf").c_str());
  if (!dbf) return;
  uint8_t head[DBF_HEADER_BYTES];
  const int recordLength = ReadAt(dbf, 0, head, sizeof head) ? GetLittle16(head + 10) : 0;
  // Steps back from the file end to the first DXML cell: a record length of 170 gives 129 - 170 =
  // -41, the last 41 bytes. A record of 129 or less has no DXML part.
  if (recordLength > RECORDING_FIXED_LENGTH && SeekTrackLogFile(dbf, RECORDING_FIXED_LENGTH - recordLength, SEEK_END) == 0) {
    std::string values;
    char name[11], type = 0, value[DXML_VALUE_MAX + 1];
    int length = 0;
    for (int i = 0; GetDxmlDbfField(i, name, &type, &length, value); ++i) values.append(value, static_cast<size_t>(length));
    // Fitted to the room the file's own record has, so a field list changed since then can neither
    // lengthen the file nor leave old text behind.
    values.resize(static_cast<size_t>(recordLength - RECORDING_FIXED_LENGTH), ' ');
    WriteText(dbf, values);
  }
  std::fclose(dbf);
}
