// The dXML structure file ("dXMLdBStructure.xml"): the fields of the records with their type,
// size, lock, validation and pick list, read into the record rows or the settings dialog's
// rows, and written from the dialog's rows. Texts in the rows are in the ANSI code page; the
// file is UTF-8.
#pragma once
#include <string>
#include <vector>

#include "field/dxml_records.h"

constexpr char DXML_STRUCTURE_ROOT[] = "dXMLdBStructure";
constexpr char DXML_STRUCTURE_FILE_NAME[] = "dXMLdBStructure.xml";

struct DxmlStructureField {
  std::string Name;
  std::string Type;
  std::string Size;  // "" when the file gives none
  int Locked = 0;
  int Validation = 0;
  std::vector<std::string> PickList;
};

enum DxmlStructureResult { DXML_STRUCTURE_UNREADABLE = -1, DXML_STRUCTURE_WRONG_ROOT = 0, DXML_STRUCTURE_READ = 1 };

// The fields of a structure document (at most 16); DXML_STRUCTURE_WRONG_ROOT when its first
// element is not "dXMLdBStructure".
int ParseDxmlStructure(const std::string& text, std::vector<DxmlStructureField>* fields);
int ReadDxmlStructureFile(const char* path, std::vector<DxmlStructureField>* fields);

// The document of the fields, rows without a name left out.
std::string FormatDxmlStructure(const std::vector<DxmlStructureField>& fields);
// 1 when the file was written whole.
int WriteDxmlStructureFile(const char* path, const std::vector<DxmlStructureField>& fields);

// The structure file when none was chosen: "Configurations" of the user data folder.
std::string DefaultDxmlStructurePath();

// The record rows from the fields: names, types, entry limits, locks, markers and each entry's
// list (the field's history, then its pick list; a date or time field its pattern and the
// given moment "YYYY-MM-DD hh:mm:ss"). FieldCount becomes their number, at least 1.
void SetDxmlRecordFields(const std::vector<DxmlStructureField>& fields, const char* now);

// The rows of the settings dialog.
struct DxmlSettingsRow {
  std::string Name;
  std::string Type = "text";
  std::string Size = "8";
  std::string PickList;  // the items joined by ", "
  int Validation = 0;
  int Locked = 0;
  int Selected = 0;
};
struct DxmlSettingsRows {
  DxmlSettingsRow Rows[DXML_FIELD_LIMIT];
  int Count = 1;
};

// Rows 0.. from the fields (the other rows keep what they hold).
void SetDxmlSettingsRows(DxmlSettingsRows* rows, const std::vector<DxmlStructureField>& fields);
// The fields the rows in use describe: names trimmed and made element names, size only for
// "text", "int" and "float", validation only for "text", the pick list split into items.
std::vector<DxmlStructureField> GetDxmlSettingsFields(const DxmlSettingsRows& rows);
// A pick list text split at every LF, "," and ";", each item trimmed of blanks (empty ones
// kept).
std::vector<std::string> SplitDxmlPickList(const std::string& text);

// While the weather station (or the GPS receiver's NMEA weather) is on: true, and each selected
// weather quantity that no row names yet gets a locked "text" row of size 6, after dropping the
// rows read when dXML input was off before. False and nothing changes otherwise.
bool AddDxmlWeatherRows(DxmlSettingsRows* rows, bool inputWasOn);
bool IsDxmlWeatherOn();

// Every row: no name, "text", size "32", no pick list, boxes unchecked; Count 0.
void ResetDxmlSettingsRows(DxmlSettingsRows* rows);
// Empty names (after trimming) become "field" and the row number 1..16.
void FillEmptyDxmlFieldNames(DxmlSettingsRows* rows);
int GetSelectedDxmlRow(const DxmlSettingsRows& rows);
void SelectDxmlRow(DxmlSettingsRows* rows, int row);
// Swaps two rows with all their settings.
void MoveDxmlRow(DxmlSettingsRows* rows, int from, int to);
// Removes the selected row (or the last), the rows below moving up; Count at least 1.
void RemoveDxmlRow(DxmlSettingsRows* rows);
// One more row, at most 16.
void AddDxmlRow(DxmlSettingsRows* rows);
