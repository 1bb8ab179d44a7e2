// dXML metadata records without the windows: the field rows that the record window binds to,
// their validation, the record XML, the chunk of all records, the entry histories and the
// save into a closed recording with its sidecar file. Record texts are UTF-8 XML; names and
// entries of the rows are in the ANSI code page.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "settings/field_records.h"

constexpr int DXML_FIELD_LIMIT = 16;
constexpr size_t DXML_VALUE_LIMIT = 2048;
// Between a field's history and its pick list in the entry's list.
constexpr char DXML_LIST_SEPARATOR[] = "----------------------------------";

struct DxmlField {
  std::string Name;
  std::string Type;    // "text", "bool", "int", "float", "date", "time" or "coord"
  std::string Entry;   // the entered text
  int Checked = 0;     // the box of a "bool" field
  std::string Marker;  // "" no validation, "v" valid, "!" invalid, "." empty validated entry
  int Locked = 0;
  int Size = 0;        // the entry's limit in characters, 0 none
  std::vector<std::string> Items;  // the entry's list: history, separator, pick list
};
// Rows 0 .. gDxml.FieldCount - 1 are in use.
extern DxmlField gDxmlFields[DXML_FIELD_LIMIT];

struct DxmlFieldRow;
// Row index as the track log's attribute fields take it (name, type word, size, entry, box);
// 0 beyond the last row.
int ReadDxmlFieldRow(int index, DxmlFieldRow* row);

bool HasDxmlFlag(uint32_t flag);
bool IsBoolField(const DxmlField& field);

// Sets every row's marker; 1 when all rows are valid.
int ValidateDxmlFields();
// "<record>", one element per row with a value (bool rows always, "1" or "0"), "</record>";
// each text value is added to its field's history.
std::string BuildDxmlRecordXml();
// The first row of that name takes the value (a bool row is checked by "1", "YES" and "yes"):
// 1. Otherwise a "text" row of that name is added: 0, as when all 16 rows are in use.
int SetDxmlFieldValue(const char* name, const char* value);
// Empties the entries and boxes of the rows in use.
void ClearDxmlEntries();

// The chunk of all records (null when none) and its owner's operations.
const std::string* GetDxmlChunk();
void FreeDxmlChunk();
// Into the chunk at CurrentRecord (built anew from it while there is at most one record).
void StoreDxmlRecord(const std::string& record);
// 1 with record n of the chunk; 0 without a chunk or record n.
int GetDxmlRecordXml(int n, std::string* record);
// The rows take record n's values after being emptied; 1 when record n was there. Without a
// chunk RecordCount becomes 1.
int ShowDxmlRecordFields(int n);
// The chunk holds count empty records unless it already holds count (then 0 and nothing
// changes); 1 when it was built anew.
int RebuildDxmlRecords(int count);
// The number of records: one per active channel with PER_CHANNEL, else 1.
int CountDxmlRecordsWanted();

// Histories: "dXMLHistory" in the "Configurations" folder of the user data folder, one
// "<field name>.txt" each, values separated by CR LF.
std::string DxmlHistoryFolder();
std::string DxmlHistoryPath(const char* fieldName);
// With HISTORY: appends the value unless a line already holds it.
void AddToDxmlHistory(const char* fieldName, const char* value);
// With HISTORY: the non-empty lines of the history, trimmed (none when it cannot be read).
std::vector<std::string> ReadDxmlHistory(const char* fieldName);

// The chunk that the channel's recording takes: with PER_CHANNEL (and one file per channel)
// the record the list shows for the channel, else all records.
std::string DxmlChunkForChannel(int channel);
// Writes the chunk at closedBytes (when it lies inside the file, else at the end), cuts the
// file behind it and sets the RIFF size. 1 when written; 0 when the file cannot be opened,
// read or written, and then it is as it was.
int WriteDxmlChunkIntoRecording(const char* path, int64_t closedBytes, const std::string& chunk);
// The recording's path with ".xml" for its extension.
std::string DxmlSidecarPath(const char* recordingPath);
// The chunk's XML document as the recording's sidecar file; nothing when it cannot be made.
void WriteDxmlSidecar(const char* recordingPath, const std::string& chunk);
// A recording renamed: its sidecar follows it.
void RenameDxmlSidecar(const char* oldRecordingPath, const char* newRecordingPath);
