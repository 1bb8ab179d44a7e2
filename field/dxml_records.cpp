/*
 * Keeps the metadata records as one XML chunk in memory and moves them between that chunk, the
 * editable rows and the files. Rows are validated, built into a record and stored at the current
 * position; showing a record runs the other way and may add rows for unknown elements. The chunk
 * lives in a single static string, and gDxml.Chunk is either null or points to it, so it has to be
 * built before records can be read. When a recording is saved, its channel's part is written into
 * the closed file and, on request, into an XML file beside it.
 */
#include "field/dxml_records.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/dxml_chunk.h"
#include "common/file_reading.h"
#include "common/folder_paths.h"
#include "common/text.h"
#include "common/text_blocks.h"
#include "common/time_stamps.h"
#include "common/xml_text.h"
#include "engine/recording_io.h"
#include "field/shapefiles.h"
#include "field/weather_station.h"
#include "settings/channel_list.h"
#include "settings/settings_blocks.h"

// Only the first gDxml.FieldCount rows are in use.
DxmlField gDxmlFields[DXML_FIELD_LIMIT];

namespace {

constexpr size_t WAV_HEADER_BYTES = 44;
constexpr char RECORD_START[] = "<record>";
constexpr char RECORD_END[] = "</record>";

// Takes off blanks only; tabs and line breaks stay. A text of nothing but blanks becomes empty and
// so counts as no entry.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool AllOf(const std::string& text, const char* allowed) {
  return text.find_first_not_of(allowed) == std::string::npos;
}

bool IsDateTime(const std::string& text) {
  uint64_t time = 0;
  return ParseDateTimeText(text.c_str(), &time) != 0;
}

// The entry's pick list: the items behind the separator (all of them without histories or
// without a separator).
std::vector<std::string> PickListOf(const DxmlField& field) {
  const std::vector<std::string>& items = field.Items;
  // With the items "a", the separator and "b", only "b" is left as a valid pick.
  if (HasDxmlFlag(DxmlFlags::HISTORY))
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == DXML_LIST_SEPARATOR) return std::vector<std::string>(items.begin() + i + 1, items.end());
  return items;
}

// Expects a trimmed entry that isn't empty. A text row is held to its pick list only if it has a
// marker and the list has items; types not named here pass.
bool IsValidEntry(const DxmlField& field, const std::string& entry, const std::string& marker) {
  const std::string& type = field.Type;
  if (type == "text") {
    if (marker.empty()) return true;
    const std::vector<std::string> items = PickListOf(field);
    if (items.empty()) return true;
    for (const std::string& item : items)
      if (item == entry) return true;
    return false;
  }
  // Digits alone pass, so "-5" is refused.
  if (type == "int") return AllOf(entry, "0123456789");
  if (type == "float") return AllOf(entry, "0123456789.,");
  // The parser wants a full date and time, so midnight is added to a bare date. A "time" entry has
  // to be complete by itself.
  if (type == "date") return IsDateTime(entry + "T00:00:00");
  if (type == "time") return IsDateTime(entry);
  return true;
}

std::string& Chunk() {
  static std::string chunk;
  return chunk;
}

// A field name as a file name in the history folder: no folder separators, no other
// characters Windows refuses, no "..", no device name.
std::string HistoryFileName(const char* fieldName) {
  std::string name = fieldName;
  ReplaceRefusedNameCharacters(name.data());
  // Repeated until no pair is left: "a..." becomes "a__.", which holds none.
  for (size_t at; (at = name.find("..")) != std::string::npos;) name.replace(at, 2, "__");
  std::string upper;
  for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Windows reserves device names with any extension too, so only the part before the first dot is
  // compared: "con.x" gives CON.
  const std::string stem = upper.substr(0, upper.find('.'));
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  bool device = false;
  for (const char* d : kDevices) device = device || stem == d;
  if (stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
      stem[3] >= '1' && stem[3] <= '9')
    device = true;
  // The underscore turns "COM1" into "_COM1", an ordinary file name, and gives an empty field name
  // one as well.
  if (device || name.empty()) name.insert(name.begin(), '_');
  return name;
}

}  // namespace

bool HasDxmlFlag(uint32_t flag) { return (static_cast<uint32_t>(gDxml.Flags) & flag) != 0; }

bool IsBoolField(const DxmlField& field) { return field.Type == "bool"; }

// Returns 0 and leaves the caller's row untouched when there is no such field.
int ReadDxmlFieldRow(int index, DxmlFieldRow* row) {
  if (index < 0 || index >= gDxml.FieldCount || index >= DXML_FIELD_LIMIT) return 0;
  const DxmlField& field = gDxmlFields[index];
  *row = DxmlFieldRow{field.Name, field.Type, field.Size, field.Entry, field.Checked};
  return 1;
}

// Sets "v" for a valid entry, "!" for an invalid one and "." for an empty one in a row with a
// marker. All rows are visited even after a failure, so every marker is up to date. Empty entries
// never make the record invalid.
int ValidateDxmlFields() {
  int valid = 1;
  for (int i = 0; i < gDxml.FieldCount && i < DXML_FIELD_LIMIT; ++i) {
    DxmlField& field = gDxmlFields[i];
    if (IsBoolField(field)) continue;
    const std::string entry = Trimmed(field.Entry), marker = Trimmed(field.Marker);
    if (entry.empty()) {
      if (!marker.empty()) field.Marker = ".";
      continue;
    }
    const std::string& type = field.Type;
    // A text row's marker is also its switch: without one the row is free text and never gets a
    // marker here.
    const bool checked = (type == "text" && !marker.empty()) || type == "int" || type == "float" ||
                         type == "date" || type == "time";
    if (!checked) continue;
    if (IsValidEntry(field, entry, marker)) {
      field.Marker = "v";
    } else {
      field.Marker = "!";
      valid = 0;
    }
  }
  return valid;
}

// A bool field is written in either state, while empty entries are left out, so a missing element
// means an empty row. Each value written also goes into the field's history.
std::string BuildDxmlRecordXml() {
  std::string xml = RECORD_START;
  for (int i = 0; i < gDxml.FieldCount && i < DXML_FIELD_LIMIT; ++i) {
    const DxmlField& field = gDxmlFields[i];
    const std::string name = MakeXmlElementName(field.Name.c_str());
    if (name.empty()) continue;
    std::string value;
    if (IsBoolField(field)) {
      value = field.Checked ? "1" : "0";
    } else {
      value = Trimmed(field.Entry);
      if (value.empty()) continue;
      AddToDxmlHistory(field.Name.c_str(), value.c_str());
    }
    xml += FormatXmlElement(name.c_str(), value.c_str());
  }
  return xml + RECORD_END;
}

// Returns 1 when a row of that name took the value. Otherwise it appends a text row and returns 0,
// or drops the value when the table is full.
int SetDxmlFieldValue(const char* name, const char* value) {
  const int count = gDxml.FieldCount < DXML_FIELD_LIMIT ? gDxml.FieldCount : DXML_FIELD_LIMIT;
  for (int i = 0; i < count; ++i) {
    DxmlField& field = gDxmlFields[i];
    if (field.Name != name) continue;
    if (IsBoolField(field))
      field.Checked = std::strcmp(value, "1") == 0 || std::strcmp(value, "YES") == 0 || std::strcmp(value, "yes") == 0;
    else
      field.Entry = value;
    return 1;
  }
  if (count >= DXML_FIELD_LIMIT) return 0;
  gDxmlFields[count] = DxmlField{};
  gDxmlFields[count].Name = name;
  gDxmlFields[count].Type = "text";
  gDxmlFields[count].Entry = value;
  gDxml.FieldCount = count + 1;
  return 0;
}

void ClearDxmlEntries() {
  for (int i = 0; i < gDxml.FieldCount && i < DXML_FIELD_LIMIT; ++i) {
    gDxmlFields[i].Entry.clear();
    gDxmlFields[i].Checked = 0;
  }
}

const std::string* GetDxmlChunk() { return static_cast<const std::string*>(gDxml.Chunk); }

void FreeDxmlChunk() {
  Chunk().clear();
  gDxml.Chunk = nullptr;
}

// With one record, or no chunk yet, the whole chunk is built anew. With several, only the current
// one is exchanged and the others stay.
void StoreDxmlRecord(const std::string& record) {
  if (gDxml.RecordCount <= 1 || !gDxml.Chunk) {
    gDxml.RecordCount = 1;
    BuildDxmlChunk(&Chunk(), DXML_CHUNK_ID, record);
    gDxml.Chunk = &Chunk();
    return;
  }
  ReplaceDxmlRecord(&Chunk(), DXML_CHUNK_ID, gDxml.CurrentRecord, record);
}

int GetDxmlRecordXml(int n, std::string* record) {
  const std::string* chunk = GetDxmlChunk();
  return chunk && GetDxmlChunkRecord(*chunk, n, record) ? 1 : 0;
}

namespace {

// The row an element of a stored record belongs to: the row of that name, else the first row
// whose name makes that element name (a name with blanks or other characters an element name
// cannot hold).
std::string RowNameOfElement(const std::string& name) {
  const int count = gDxml.FieldCount < DXML_FIELD_LIMIT ? gDxml.FieldCount : DXML_FIELD_LIMIT;
  for (int i = 0; i < count; ++i)
    if (gDxmlFields[i].Name == name) return name;
  const std::string element = MakeXmlElementName(name.c_str());
  for (int i = 0; i < count; ++i)
    if (MakeXmlElementName(gDxmlFields[i].Name.c_str()) == element) return gDxmlFields[i].Name;
  return name;
}

}  // namespace

int ShowDxmlRecordFields(int n) {
  // The rows are cleared first, because empty fields aren't stored and would otherwise keep the
  // values of the record shown before.
  ClearDxmlEntries();
  if (!GetDxmlChunk()) {
    gDxml.RecordCount = 1;
    return 0;
  }
  std::string record;
  if (n >= gDxml.RecordCount || !GetDxmlRecordXml(n, &record)) return 0;
  // The search runs between the opening and closing record tags, so the record element itself
  // isn't taken for a field.
  const size_t to = record.size() - std::strlen(RECORD_END);
  for (size_t from = std::strlen(RECORD_START);;) {
    std::string name, value;
    size_t start = 0, end = 0;
    if (!FindFirstXmlElement(record, from, to, &name, &start, &end, &value)) break;
    std::string text = DecodeXmlText(value);
    if (text.size() > DXML_VALUE_LIMIT) text.resize(DXML_VALUE_LIMIT);
    SetDxmlFieldValue(RowNameOfElement(DecodeXmlText(name)).c_str(), text.c_str());
    // Continues behind the element just read; the loop ends when no further one is found.
    from = end;
  }
  return 1;
}

// Returns 0 and keeps all entries when the number already fits. Otherwise every record is replaced
// by an empty one and 1 tells the caller that a window still shows old data.
int RebuildDxmlRecords(int count) {
  if (count == gDxml.RecordCount && GetDxmlChunk()) return 0;
  FreeDxmlChunk();
  gDxml.RecordCount = 1;
  BuildDxmlChunk(&Chunk(), DXML_CHUNK_ID, DXML_EMPTY_RECORD);
  gDxml.Chunk = &Chunk();
  for (int i = 1; i < count; ++i) {
    ReplaceDxmlRecord(&Chunk(), DXML_CHUNK_ID, i, DXML_EMPTY_RECORD);
    gDxml.RecordCount = i + 1;
  }
  // The position is put back to 0 when fewer records are left than before.
  if (gDxml.CurrentRecord >= gDxml.RecordCount || gDxml.CurrentRecord < 0) gDxml.CurrentRecord = 0;
  return 1;
}

int CountDxmlRecordsWanted() {
  if (!HasDxmlFlag(DxmlFlags::PER_CHANNEL)) return 1;
  const int active = CountActiveChannels();
  // No active channel still gives one record, so there is always one to edit.
  return active > 0 ? active : 1;
}

std::string DxmlHistoryFolder() { return std::string(gUserDataFolderPath) + "Configurations\\dXMLHistory\\"; }

std::string DxmlHistoryPath(const char* fieldName) { return DxmlHistoryFolder() + HistoryFileName(fieldName) + ".txt"; }

void AddToDxmlHistory(const char* fieldName, const char* value) {
  if (!HasDxmlFlag(DxmlFlags::HISTORY) || !gUserDataFolderPath[0]) return;
  const std::string folder = DxmlHistoryFolder();
  MakeMissingFoldersBelow(gUserDataFolderPath, folder.c_str());
  const std::string path = DxmlHistoryPath(fieldName);
  std::string text;
  const bool existed = ReadWholeFileText(path.c_str(), &text);
  // A value already in the file isn't added twice; the comparison is exact, including upper and
  // lower case.
  for (const std::string& line : ReadTextBlockLines(text.c_str()))
    if (line == Trimmed(value)) return;
  FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) return;
  // The line break goes in front of the new value, so the file never ends in an empty line. Binary
  // mode keeps the two bytes as written.
  if (existed && !text.empty()) std::fputs("\r\n", file);
  std::fputs(value, file);
  std::fclose(file);
}

std::vector<std::string> ReadDxmlHistory(const char* fieldName) {
  std::string text;
  if (!HasDxmlFlag(DxmlFlags::HISTORY) || !ReadWholeFileText(DxmlHistoryPath(fieldName).c_str(), &text)) return {};
  return ReadTextBlockLines(text.c_str());
}

std::string DxmlChunkForChannel(int channel) {
  const std::string* all = GetDxmlChunk();
  if (!all) return std::string();
  // A file with all channels gets all records; a file for one channel gets a new chunk with just
  // its own.
  if (!HasDxmlFlag(DxmlFlags::PER_CHANNEL) || gMultichannelFile) return *all;
  std::string record, chunk;
  GetDxmlRecordXml(ChannelToActivePosition(channel), &record);
  BuildDxmlChunk(&chunk, DXML_CHUNK_ID, record);
  return chunk;
}

// Puts the chunk at the end of the closed audio file and corrects the RIFF size. Example: 1000
// bytes on disk, 900 at the close, a chunk of 60: it goes to 900 over an earlier tail, the file
// ends at 960 and the RIFF size is 952. Returns 0 on failure, after trying to restore the old
// state.
int WriteDxmlChunkIntoRecording(const char* path, int64_t closedBytes, const std::string& chunk) {
  void* file = OpenRecordingFile(path);
  if (!file) return 0;
  const int64_t size = RecordingFileSize(file);
  uint8_t header[WAV_HEADER_BYTES];
  bool ok = size >= static_cast<int64_t>(WAV_HEADER_BYTES) && SeekRecordingFile(file, 0, 0) &&
            ReadRecordingBytes(file, header, sizeof header) == sizeof header &&
            std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0;
  // A size the close could not hold (the field stops at 2^31 - 1) is not a place to write at.
  const int64_t at = closedBytes > static_cast<int64_t>(WAV_HEADER_BYTES) && closedBytes < INT32_MAX &&
                             closedBytes <= size
                         ? closedBytes
                         : size;
  const int64_t newSize = at + static_cast<int64_t>(chunk.size());
  // The RIFF size leaves out its own first 8 bytes and has 32 bits; a file that would outgrow it
  // is refused before anything is written.
  ok = ok && newSize - 8 <= static_cast<int64_t>(UINT32_MAX);
  // What the chunk goes over, to put back when a write fails.
  std::string tail(ok ? static_cast<size_t>(size - at) : 0, '\0');
  ok = ok && SeekRecordingFile(file, at, 0) && ReadRecordingBytes(file, tail.data(), tail.size()) == tail.size();
  if (!ok) {
    CloseRecordingFile(file);
    return 0;
  }
  uint8_t patched[WAV_HEADER_BYTES];
  std::memcpy(patched, header, sizeof patched);
  const uint32_t riff = static_cast<uint32_t>(newSize - 8);
  // Lowest byte first, as RIFF demands: 952 is stored as B8 03 00 00 in bytes 4 to 7.
  for (int i = 0; i < 4; ++i) patched[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  // The header goes last, so it announces the new size only once the chunk is in place and the
  // file has its final length.
  const bool written = SeekRecordingFile(file, at, 0) &&
                       WriteRecordingBytes(file, chunk.data(), chunk.size()) == chunk.size() &&
                       SetRecordingFileSize(file, newSize) && SeekRecordingFile(file, 0, 0) &&
                       WriteRecordingBytes(file, patched, sizeof patched) == sizeof patched;
  if (!written) {
    // Undone in the same order: the overwritten bytes, the old length, the old header. Each step
    // is tried even if the one before failed.
    if (SeekRecordingFile(file, at, 0)) WriteRecordingBytes(file, tail.data(), tail.size());
    SetRecordingFileSize(file, size);
    if (SeekRecordingFile(file, 0, 0)) WriteRecordingBytes(file, header, sizeof header);
  }
  CloseRecordingFile(file);
  return written ? 1 : 0;
}

std::string DxmlSidecarPath(const char* recordingPath) {
  std::string path = recordingPath;
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('\\');
  // A dot in a folder name isn't an extension: "C:\rec.d\take" becomes "C:\rec.d\take.xml", while
  // "C:\rec\a.wav" becomes "C:\rec\a.xml".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path + ".xml";
}

void WriteDxmlSidecar(const char* recordingPath, const std::string& chunk) {
  const std::string payload = DxmlChunkPayload(chunk);
  FILE* file = std::fopen(DxmlSidecarPath(recordingPath).c_str(), "wb");
  if (!file) return;
  std::fwrite(payload.data(), 1, payload.size(), file);
  std::fclose(file);
}

void RenameDxmlSidecar(const char* oldRecordingPath, const char* newRecordingPath) {
  const std::string from = DxmlSidecarPath(oldRecordingPath), to = DxmlSidecarPath(newRecordingPath);
  if (from == to) return;
  // Opened only to see whether there is a sidecar. It must be closed before the renaming, since
  // Windows won't rename a file held open this way.
  FILE* file = std::fopen(from.c_str(), "rb");
  if (!file) return;
  std::fclose(file);
  std::rename(from.c_str(), to.c_str());
}
