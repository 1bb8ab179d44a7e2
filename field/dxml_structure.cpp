/*
 * Converts the dXML structure file to and from a list of fields, and that list to and from the two
 * row sets that use it. Reading goes from the file's text through the parser to the fields, which
 * then fill either the record rows in gDxmlFields or the settings rows. Saving goes the other way:
 * the settings rows are cleaned up into fields, formatted as XML and written. The remaining
 * functions edit the settings rows in memory; there Count tells how many of the 16 rows are
 * visible, and the rows behind it keep their contents.
 */
#include "field/dxml_structure.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/file_reading.h"
#include "common/folder_paths.h"
#include "common/xml_text.h"
#include "field/weather_station.h"
#include "settings/settings_blocks.h"

namespace {

constexpr char FIELD[] = "field";
const char* const kDialogTypes[] = {"text", "bool", "int", "float", "date"};

// Strips the given characters from both ends and keeps those inside: "  a b " becomes "a b". A
// text of blanks alone becomes empty.
std::string Trim(const std::string& text, const char* blanks = " ") {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Only these two spellings count; "Yes" or "1" mean no.
bool IsYes(const std::string& text) { return text == "yes" || text == "YES"; }

// The decoded value of the first element "name" in text[from, to); false when there is none.
bool ReadValue(const std::string& text, size_t from, size_t to, const char* name, std::string* value) {
  // FindXmlElement takes the name by pointer and can write to it, as for the root element below,
  // so it gets a copy.
  std::string tag = name, raw;
  if (!FindXmlElement(text, from, to, &tag, nullptr, nullptr, &raw)) return false;
  *value = DecodeXmlText(raw);
  return true;
}

// Decides both whether a size is taken from a settings row and whether it is written to the file.
bool HasSize(const std::string& type) { return type == "text" || type == "int" || type == "float"; }

}  // namespace

int ParseDxmlStructure(const std::string& text, std::vector<DxmlStructureField>* fields) {
  std::string root;
  // With an empty name the first element of any name is found and its name returned. On a wrong
  // root the caller's list is still untouched, as it is cleared only afterwards.
  if (!FindXmlElement(text, 0, text.size(), &root, nullptr, nullptr, nullptr) || root != DXML_STRUCTURE_ROOT)
    return DXML_STRUCTURE_WRONG_ROOT;
  fields->clear();
  size_t rootStart = 0, rootEnd = 0;
  if (!FindXmlElement(text, 0, text.size(), &root, &rootStart, &rootEnd, nullptr)) return DXML_STRUCTURE_READ;
  // rootEnd lies behind the end tag, whose "</" and ">" add 3 characters to the name. The start
  // tag adds 2, which holds for a tag without attributes.
  const size_t to = rootEnd - root.size() - 3;
  // Fields beyond the sixteenth are ignored.
  for (size_t from = rootStart + root.size() + 2; fields->size() < DXML_FIELD_LIMIT;) {
    std::string name = FIELD;
    size_t start = 0, end = 0;
    if (!FindXmlElement(text, from, to, &name, &start, &end, nullptr)) break;
    // For "field" the start tag takes 5 + 2 = 7 characters and the end tag 5 + 3 = 8, so an
    // element from 100 to 160 has its contents from 107 to 152.
    const size_t inside = start + std::strlen(FIELD) + 2, insideEnd = end - std::strlen(FIELD) - 3;
    DxmlStructureField f;
    std::string value;
    ReadValue(text, inside, insideEnd, "name", &f.Name);
    ReadValue(text, inside, insideEnd, "type", &f.Type);
    ReadValue(text, inside, insideEnd, "size", &f.Size);
    // A missing element means no. The && also keeps the value of an element read earlier from
    // being tested again.
    f.Locked = ReadValue(text, inside, insideEnd, "lock", &value) && IsYes(value);
    f.Validation = ReadValue(text, inside, insideEnd, "validation", &value) && IsYes(value);
    std::string list = "picklist";
    size_t listStart = 0, listEnd = 0;
    if (FindXmlElement(text, inside, insideEnd, &list, &listStart, &listEnd, nullptr)) {
      for (size_t at = listStart + list.size() + 2;;) {
        std::string entry = "entry", raw;
        size_t entryEnd = 0;
        if (!FindXmlElement(text, at, listEnd, &entry, nullptr, &entryEnd, &raw)) break;
        f.PickList.push_back(DecodeXmlText(raw));
        // Going on behind the entry just read is what ends the loop; the same holds for from and
        // the fields.
        at = entryEnd;
      }
    }
    fields->push_back(f);
    from = end;
  }
  return DXML_STRUCTURE_READ;
}

// Keeps an unreadable file apart from one with a wrong root, since LoadDxmlStructure reports only
// the latter.
int ReadDxmlStructureFile(const char* path, std::vector<DxmlStructureField>* fields) {
  std::string text;
  if (!ReadWholeFileText(path, &text)) return DXML_STRUCTURE_UNREADABLE;
  return ParseDxmlStructure(text, fields);
}

std::string FormatDxmlStructure(const std::vector<DxmlStructureField>& fields) {
  std::string text = XmlDocumentStart(DXML_STRUCTURE_ROOT);
  for (const DxmlStructureField& f : fields) {
    // Fields without a name are not written.
    if (f.Name.empty()) continue;
    text += "<field>";
    text += FormatXmlElement("name", f.Name.c_str());
    text += FormatXmlElement("type", f.Type.c_str());
    if (HasSize(f.Type)) text += FormatXmlElement("size", f.Size.c_str());
    if (f.Locked) text += FormatXmlElement("lock", "yes");
    // Text fields state their validation either way, while a lock is written only when set. The
    // parser takes a missing element as no.
    if (f.Type == "text") text += FormatXmlElement("validation", f.Validation ? "yes" : "no");
    if (!f.PickList.empty()) {
      text += "<picklist>";
      for (const std::string& entry : f.PickList) text += FormatXmlElement("entry", entry.c_str());
      text += "</picklist>";
    }
    text += "</field>";
  }
  return text + FormatXmlEndTag(DXML_STRUCTURE_ROOT);
}

int WriteDxmlStructureFile(const char* path, const std::vector<DxmlStructureField>& fields) {
  const std::string text = FormatDxmlStructure(fields);
  FILE* file = std::fopen(path, "wb");
  if (!file) return 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The close is tested too, since buffered data may fail to be written only then. It stands first
  // so that the file is also closed after a short write.
  return std::fclose(file) == 0 && written ? 1 : 0;
}

std::string DefaultDxmlStructurePath() {
  return std::string(gUserDataFolderPath) + "Configurations\\" + DXML_STRUCTURE_FILE_NAME;
}

void SetDxmlRecordFields(const std::vector<DxmlStructureField>& fields, const char* now) {
  // The first 10 characters of "yyyy-mm-dd hh:mm:ss" are the date.
  const std::string date(now, strnlen(now, 10));
  int count = 0;
  for (const DxmlStructureField& f : fields) {
    if (count >= DXML_FIELD_LIMIT) break;
    DxmlField& row = gDxmlFields[count++];
    // Starts from an empty row, so no entry, checked box or list of the former structure remains.
    row = DxmlField{};
    row.Name = f.Name;
    row.Type = f.Type.empty() ? "text" : f.Type;
    // An empty or non-numeric size gives 0, which means no limit.
    row.Size = std::atoi(f.Size.c_str());
    row.Locked = f.Locked;
    // Text is validated only on request, a bool never by its type alone, and the other types
    // always.
    row.Marker = f.Validation || (row.Type != "text" && row.Type != "bool") ? "v" : "";
    row.Items = ReadDxmlHistory(row.Name.c_str());
    // The separator is added only behind an existing history, so the list never starts with it.
    if (!row.Items.empty()) row.Items.push_back(DXML_LIST_SEPARATOR);
    for (const std::string& entry : f.PickList) row.Items.push_back(entry);
    if (row.Type == "date") {
      // Replaces the file's size by the length of the pattern below: 10 for a date, 19 for a date
      // with time.
      row.Size = 10;
      row.Items.push_back("yyyy-mm-dd");
      row.Items.push_back(date);
    } else if (row.Type == "time") {
      row.Size = 19;
      row.Items.push_back("yyyy-mm-dd hh:mm:ss");
      row.Items.push_back(now);
    }
  }
  // A structure without fields still gives the record one text row.
  if (count == 0) {
    gDxmlFields[0] = DxmlField{};
    gDxmlFields[0].Name = "field1";
    gDxmlFields[0].Type = "text";
    count = 1;
  }
  gDxml.FieldCount = count;
}

void SetDxmlSettingsRows(DxmlSettingsRows* rows, const std::vector<DxmlStructureField>& fields) {
  int count = 0;
  for (const DxmlStructureField& f : fields) {
    if (count >= DXML_FIELD_LIMIT) break;
    DxmlSettingsRow& row = rows->Rows[count++];
    row.Name = f.Name;
    // The file's type may be shortened: "t" is a beginning of "text" and becomes it. An empty type
    // compares zero characters and so becomes "text" too.
    for (const char* type : kDialogTypes)
      if (std::strncmp(type, f.Type.c_str(), f.Type.size()) == 0) {
        row.Type = type;
        break;
      }
    row.Size = f.Size;
    row.Locked = f.Locked;
    row.Validation = f.Validation;
    row.PickList.clear();
    // The entries "a" and "b" become "a, b", which SplitDxmlPickList takes apart again.
    for (const std::string& entry : f.PickList) row.PickList += (row.PickList.empty() ? "" : ", ") + entry;
  }
  rows->Count = count;
}

std::vector<std::string> SplitDxmlPickList(const std::string& text) {
  std::vector<std::string> items;
  size_t from = 0;
  for (;;) {
    const size_t cut = text.find_first_of("\n,;", from);
    // The trim takes the blank behind a comma and the CR of a CR LF line end: "a, b;c" gives "a",
    // "b" and "c". Empty pieces are kept, so "a,,b" gives three items.
    items.push_back(Trim(text.substr(from, cut == std::string::npos ? std::string::npos : cut - from), " \r"));
    if (cut == std::string::npos) return items;
    from = cut + 1;
  }
}

std::vector<DxmlStructureField> GetDxmlSettingsFields(const DxmlSettingsRows& rows) {
  std::vector<DxmlStructureField> fields;
  for (int i = 0; i < rows.Count && i < DXML_FIELD_LIMIT; ++i) {
    const DxmlSettingsRow& row = rows.Rows[i];
    DxmlStructureField f;
    // The name is stored in the form of an XML element name. A row with nothing left of its name
    // is dropped here.
    f.Name = MakeXmlElementName(Trim(row.Name).c_str());
    if (f.Name.empty()) continue;
    f.Type = row.Type;
    if (HasSize(f.Type)) f.Size = Trim(row.Size);
    f.Locked = row.Locked;
    f.Validation = f.Type == "text" && row.Validation;
    // Splitting an empty text would give one empty item, so a blank pick list is left out
    // beforehand.
    if (!Trim(row.PickList, " \r\n").empty()) f.PickList = SplitDxmlPickList(row.PickList);
    fields.push_back(f);
  }
  return fields;
}

bool IsDxmlWeatherOn() {
  const uint32_t gps = static_cast<uint32_t>(gGpsSettings.SetupFlags);
  // The receiver counts only when it is enabled and its weather sentences are as well; the weather
  // station's own flag is enough by itself.
  const bool fromGps = (gps & GpsSetupFlags::ENABLED) && (gps & GpsSetupFlags::NMEA_WEATHER);
  return (static_cast<uint32_t>(gWeatherSettings.SetupFlags) & WeatherSetupFlags::ENABLED) || fromGps;
}

// True means that weather input is on, even when no row was added; the caller then checks the
// enable box.
bool AddDxmlWeatherRows(DxmlSettingsRows* rows, bool inputWasOn) {
  if (!IsDxmlWeatherOn()) return false;
  if (!inputWasOn) rows->Count = 0;
  for (int k = 0; k < WEATHER_FIELD_COUNT && rows->Count < DXML_FIELD_LIMIT; ++k) {
    if (!(static_cast<uint32_t>(gWeatherSettings.SetupFlags) & WeatherFieldBit(k))) continue;
    const std::string name = MakeXmlElementName(kWeatherLongNames[k]);
    bool named = false;
    // Names are compared in the form in which they are saved, so a row that would give the same
    // element is not added twice.
    for (int i = 0; i < rows->Count; ++i) named = named || MakeXmlElementName(Trim(rows->Rows[i].Name).c_str()) == name;
    if (named) continue;
    DxmlSettingsRow& row = rows->Rows[rows->Count++];
    row = DxmlSettingsRow{};
    row.Name = kWeatherLongNames[k];
    row.Size = "6";
    row.Locked = 1;
  }
  return true;
}

// Leaves no visible row; the caller adds the first one.
void ResetDxmlSettingsRows(DxmlSettingsRows* rows) {
  for (DxmlSettingsRow& row : rows->Rows) {
    row = DxmlSettingsRow{};
    row.Size = "32";
  }
  rows->Count = 0;
}

// Names the hidden rows too, so a row shown later by Add already has one: index 2 becomes
// "field3". Only the first 32 characters decide whether a name is blank.
void FillEmptyDxmlFieldNames(DxmlSettingsRows* rows) {
  for (int i = 0; i < DXML_FIELD_LIMIT; ++i)
    if (Trim(rows->Rows[i].Name.substr(0, 32)).empty()) rows->Rows[i].Name = "field" + std::to_string(i + 1);
}

int GetSelectedDxmlRow(const DxmlSettingsRows& rows) {
  for (int i = 0; i < rows.Count && i < DXML_FIELD_LIMIT; ++i)
    if (rows.Rows[i].Selected) return i;
  return -1;
}

void SelectDxmlRow(DxmlSettingsRows* rows, int row) {
  // Clears every other row's selection; -1 matches no row and clears them all.
  for (int i = 0; i < DXML_FIELD_LIMIT; ++i) rows->Rows[i].Selected = i == row;
}

void MoveDxmlRow(DxmlSettingsRows* rows, int from, int to) {
  if (from < 0 || to < 0 || from >= DXML_FIELD_LIMIT || to >= DXML_FIELD_LIMIT) return;
  std::swap(rows->Rows[from], rows->Rows[to]);
}

void RemoveDxmlRow(DxmlSettingsRows* rows) {
  int row = GetSelectedDxmlRow(*rows);
  // Without a selection the last visible row is removed.
  if (row < 0) row = rows->Count - 1;
  if (row < 0) return;
  // Moves up all rows behind, hidden ones included, and empties the sixteenth. Count stays at
  // least 1, so removing the only row changes its contents but leaves a row visible.
  for (int i = row; i + 1 < DXML_FIELD_LIMIT; ++i) rows->Rows[i] = rows->Rows[i + 1];
  rows->Rows[DXML_FIELD_LIMIT - 1] = DxmlSettingsRow{};
  SelectDxmlRow(rows, -1);
  rows->Count = rows->Count > 1 ? rows->Count - 1 : 1;
}

// Only makes the next row visible, with whatever it holds; at 16 rows nothing happens.
void AddDxmlRow(DxmlSettingsRows* rows) {
  if (rows->Count < DXML_FIELD_LIMIT) ++rows->Count;
}
