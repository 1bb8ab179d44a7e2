// dXML records: the record XML of the rows, validation markers, values put into rows, the
// entry histories, the chunk per channel and the save into a closed recording.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "common/dxml_chunk.h"
#include "common/xml_text.h"
#include "engine/recording_io.h"
#include "field/dxml_records.h"
#include "field/shapefiles.h"
#include "tests/dxml/dxml_fixture.h"
#include "tests/support/outside_tools.h"

namespace {

using DxmlRecordsTest = DxmlTest;

// Follows a dXML record from the rows in gDxmlFields to the disk: BuildDxmlRecordXml turns the
// rows into XML, StoreDxmlRecord puts that into the global chunk at gDxml.CurrentRecord, and the
// chunk then goes into a closed recording or a sidecar file. ShowDxmlRecordFields takes the way
// back into the rows. The tests work on program globals that the fixture clears beforehand, so
// they start without rows, on record 0 and with histories switched on. MakeRecording, Le32At and
// ChunkIds build and walk small WAV files independently of the code under test.
TEST_F(DxmlRecordsTest, RecordXmlOfTheRows) {
  const struct {
    const char* name;
    const char* type;
    const char* entry;
    int checked;
    const char* element;  // what the row adds; "" none
  } rows[] = {
      {"site", "text", "  Bog & fen  ", 0, "<site>Bog &amp; fen</site>"},
      {"observer name", "text", "Ann \xFC", 0, "<observer_name>Ann \xC3\xBC</observer_name>"},
      {"empty", "text", "   ", 0, ""},
      {"bat", "bool", "", 1, "<bat>1</bat>"},
      {"rain", "bool", "", 0, "<rain>0</rain>"},
      {"count", "int", "12", 0, "<count>12</count>"},
  };
  std::string expected = "<record>";
  for (const auto& r : rows) {
    // AddField returns the new row itself, so the box can be set in the same statement. Text and
    // number rows take their element from Entry, bool rows from Checked.
    AddField(r.name, r.type, r.entry).Checked = r.checked;
    expected += r.element;
  }
  EXPECT_EQ(BuildDxmlRecordXml(), expected + "</record>");
  // Only empty text rows: the record stays, with its bool rows.
  for (int i = 0; i < gDxml.FieldCount; ++i) gDxmlFields[i].Entry.clear();
  // The int row has lost its entry too and drops out like the text rows. A bool row has no empty
  // state: unchecked is written as 0.
  EXPECT_EQ(BuildDxmlRecordXml(), "<record><bat>1</bat><rain>0</rain></record>");
  // Lowering the count is enough to hide the later rows. What remains is the empty site row, and
  // the record is still written, without elements.
  gDxml.FieldCount = 1;
  EXPECT_EQ(BuildDxmlRecordXml(), "<record></record>");
}

TEST_F(DxmlRecordsTest, ValidationMarkers) {
  const struct {
    const char* type;
    const char* entry;
    const char* marker;  // before
    const char* after;
    bool valid;
  } cases[] = {
      {"int", "120", "v", "v", true},
      {"int", "12a", "v", "!", false},
      {"int", "-5", "v", "!", false},
      {"float", "1,5", "v", "v", true},
      {"float", "2.25", "", "v", true},
      {"float", "1.5e3", "v", "!", false},
      {"date", "2024-02-29", "v", "v", true},
      {"date", "2024-02-30", "v", "!", false},
      {"date", "29.02.2024", "v", "!", false},
      {"time", "2024-02-29 23:59:59", "v", "v", true},
      {"time", "2024-02-29 24:00:00", "v", "!", false},
      {"time", "2024-02-29", "v", "!", false},
      {"text", "anything", "", "", true},      // no validation
      {"text", "", "v", ".", true},            // an empty validated entry passes
      {"text", "  ", "!", ".", true},
      {"int", "", "", "", true},
      {"coord", "N 52", "v", "v", true},
      {"bool", "", "v", "v", true},
  };
  // The marker goes in as the validation request and comes out as the result: "v" passed, "!"
  // failed, "." empty but accepted. A text row with an empty marker is not validated, whereas the
  // float row gains its "v" from the value alone.
  for (const auto& c : cases) {
    // Dropping the count to 0 makes AddField reuse row 0, which it resets first, so no marker
    // carries over from the previous case.
    gDxml.FieldCount = 0;
    AddField("f", c.type, c.entry, c.marker);
    SCOPED_TRACE(std::string(c.type) + " \"" + c.entry + "\"");
    EXPECT_EQ(ValidateDxmlFields(), c.valid ? 1 : 0);
    EXPECT_EQ(gDxmlFields[0].Marker, c.after);
  }
}

TEST_F(DxmlRecordsTest, PickListCheckComparesTheItemsBehindTheSeparator) {
  DxmlField& site = AddField("site", "text", "Fen", "v");
  // Items in front of the separator come from the history, those behind it from the structure's
  // own pick list. With histories on, just the second group decides: "Moor" fails although it is
  // in the list.
  site.Items = {"Moor", DXML_LIST_SEPARATOR, "Bog", "Fen"};
  const struct {
    const char* entry;
    bool history;
    const char* marker;
  } cases[] = {
      {"Fen", true, "v"},
      {"fen", true, "!"},    // exact
      {"Moor", true, "!"},   // only in the history
      {"Moor", false, "v"},  // without histories every item counts
  };
  for (const auto& c : cases) {
    site.Entry = c.entry;
    // Validation overwrites the marker, so it is set again to keep one case from feeding its
    // result to the next.
    site.Marker = "v";
    gDxml.Flags = c.history ? DxmlFlags::HISTORY : 0;
    ValidateDxmlFields();
    EXPECT_EQ(site.Marker, c.marker) << c.entry << (c.history ? " with" : " without") << " histories";
  }
  // Without items there is nothing to compare with, so a text row marked for validation accepts
  // whatever was typed.
  site.Items.clear();
  site.Entry = "whatever";
  EXPECT_EQ(ValidateDxmlFields(), 1);
  EXPECT_EQ(site.Marker, "v");
  // One invalid row fails the whole record.
  AddField("count", "int", "x", "v");
  EXPECT_EQ(ValidateDxmlFields(), 0);
  // The failure of the count row shows in the return value alone; the marker of a row that passed
  // is not touched. The reference is still good here because AddField fills the next element and
  // moves none.
  EXPECT_EQ(site.Marker, "v");
}

TEST_F(DxmlRecordsTest, SetFieldValueChecksBoxesAndAddsRows) {
  AddField("bat", "bool");
  AddField("site", "text");
  const struct {
    const char* value;
    int checked;
  } cases[] = {{"YES", 1}, {"true", 0}, {"1", 1}, {"yes", 1}, {"0", 0}, {"Yes", 0}};
  // "YES", "yes" and "1" check the box, other spellings clear it. The order matters: "true" and
  // "0" follow a checked box, so they must really clear it and not just leave it as it was.
  for (const auto& c : cases) {
    EXPECT_EQ(SetDxmlFieldValue("bat", c.value), 1);
    EXPECT_EQ(gDxmlFields[0].Checked, c.checked) << c.value;
  }
  EXPECT_EQ(SetDxmlFieldValue("site", "Bog"), 1);
  EXPECT_EQ(gDxmlFields[1].Entry, "Bog");
  // The result 0 means that no row had the name, not that the value was lost: the value goes into
  // a new text row without validation.
  EXPECT_EQ(SetDxmlFieldValue("Site", "Fen"), 0) << "names compare with case";
  ASSERT_EQ(gDxml.FieldCount, 3);
  EXPECT_EQ(gDxmlFields[2].Name, "Site");
  EXPECT_EQ(gDxmlFields[2].Type, "text");
  EXPECT_EQ(gDxmlFields[2].Entry, "Fen");
  EXPECT_EQ(gDxmlFields[2].Marker, "");
  while (gDxml.FieldCount < DXML_FIELD_LIMIT) AddField("x", "text");
  // With the table full the result is 0 as well, but no row is added, so the caller can tell the
  // two apart just by the row count.
  EXPECT_EQ(SetDxmlFieldValue("new", "1"), 0);
  EXPECT_EQ(gDxml.FieldCount, DXML_FIELD_LIMIT);
}

// The rows as the track log's attribute fields take them: the entry (or box) of each row.
TEST_F(DxmlRecordsTest, TrackLogFieldsAreTheRowsWithTheirEntries) {
  AddField("observer name", "text", "Ann").Size = 12;
  AddField("bat", "bool").Checked = 1;
  AddField("day", "date", "2026-06-21");
  AddField("count", "int", "17").Size = 3;
  auto saved = gDxmlFieldRowSource;
  // GetDxmlDbfField gets its rows through this function pointer. The fixture does not keep it, so
  // the test saves it and puts it back at the end.
  gDxmlFieldRowSource = ReadDxmlFieldRow;
  // The name is cut to the ten characters a DBF field name can have, so "observer name" becomes
  // "observer n". Text and numbers are filled with blanks up to the row's Size, "17" with size 3
  // giving "17 ", and a date loses its dashes and so takes 8 characters.
  const struct {
    const char* name;
    char type;
    int length;
    const char* value;
  } cases[] = {{"observer n", 'C', 12, "Ann         "}, {"bat", 'L', 1, "1"}, {"day", 'D', 8, "20260621"},
               {"count", 'I', 3, "17 "}};
  for (int i = 0; i < 4; ++i) {
    char name[16] = "", value[300] = "";
    char type = 0;
    int length = 0;
    ASSERT_EQ(GetDxmlDbfField(i, name, &type, &length, value), 1) << i;
    EXPECT_STREQ(name, cases[i].name);
    EXPECT_EQ(type, cases[i].type) << i;
    EXPECT_EQ(length, cases[i].length) << i;
    EXPECT_STREQ(value, cases[i].value) << i;
  }
  char name[16], value[300], type;
  int length;
  // The four rows have the indexes 0 to 3, so 4 is the first one refused; the row reader below
  // also has to refuse a negative index.
  EXPECT_EQ(GetDxmlDbfField(4, name, &type, &length, value), 0);
  DxmlFieldRow row;
  EXPECT_EQ(ReadDxmlFieldRow(-1, &row), 0);
  gDxmlFieldRowSource = saved;
}

TEST_F(DxmlRecordsTest, StoredRecordIsShownAgainWithNewRowsForUnknownNames) {
  AddField("site", "text", "Bog & fen");
  AddField("bat", "bool").Checked = 1;
  StoreDxmlRecord(BuildDxmlRecordXml());
  // The structure changed: "bat" no longer has a row.
  gDxml.FieldCount = 1;
  gDxmlFields[0].Entry = "changed";
  // The record, not the row list, decides what is shown: "site" is found and overwritten with its
  // unescaped text, and "bat" gets a new row behind it, holding the stored "1" as its entry.
  ASSERT_EQ(ShowDxmlRecordFields(0), 1);
  EXPECT_EQ(gDxmlFields[0].Entry, "Bog & fen");
  ASSERT_EQ(gDxml.FieldCount, 2);
  EXPECT_EQ(gDxmlFields[1].Name, "bat");
  EXPECT_EQ(gDxmlFields[1].Entry, "1");
  // One record was stored, so index 1 is past the end.
  EXPECT_EQ(ShowDxmlRecordFields(1), 0);
  FreeDxmlChunk();
  // A count left over from an earlier chunk: showing a record while there is no chunk has to bring
  // it back to 1.
  gDxml.RecordCount = 3;
  EXPECT_EQ(ShowDxmlRecordFields(0), 0);
  EXPECT_EQ(gDxml.RecordCount, 1);
  EXPECT_EQ(gDxmlFields[0].Entry, "") << "the rows are emptied first";
}

// A field name that is no element name (blanks, an accent) finds its row again by the element
// name it made.
TEST_F(DxmlRecordsTest, StoredRecordFindsTheRowOfANameThatIsNoElementName) {
  AddField("Grand Caf\xE9 \xFC", "text", "Bog");
  AddField("count", "int", "3");
  StoreDxmlRecord(BuildDxmlRecordXml());
  // Emptying the entries while keeping the rows means the values checked below can come from
  // nowhere but the stored record.
  ClearDxmlEntries();
  ASSERT_EQ(ShowDxmlRecordFields(0), 1);
  EXPECT_EQ(gDxml.FieldCount, 2) << "no new row";
  EXPECT_EQ(gDxmlFields[0].Entry, "Bog");
  EXPECT_EQ(gDxmlFields[1].Entry, "3");
}

TEST_F(DxmlRecordsTest, HistoryTakesEachValueOnceWithLineEndsBetween) {
  AddField("site", "text", "Bog");
  // Building the record also adds the text entries to their histories, which is why the result is
  // not used here.
  BuildDxmlRecordXml();
  gDxmlFields[0].Entry = " Fen ";
  BuildDxmlRecordXml();
  gDxmlFields[0].Entry = "Bog";
  BuildDxmlRecordXml();
  // " Fen " is trimmed before it is stored, and the second "Bog" is recognised as present. The
  // line end stands between values, with none after the last, so the next append has to write it
  // first.
  EXPECT_EQ(ReadFile(DxmlHistoryPath("site")), "Bog\r\nFen");
  EXPECT_EQ(ReadDxmlHistory("site"), (std::vector<std::string>{"Bog", "Fen"}));
  // The file still exists at this point; without the flag it is neither read nor extended.
  gDxml.Flags = 0;
  EXPECT_TRUE(ReadDxmlHistory("site").empty());
  AddToDxmlHistory("site", "Moor");
  EXPECT_EQ(ReadFile(DxmlHistoryPath("site")), "Bog\r\nFen") << "no history without HISTORY";
}

TEST_F(DxmlRecordsTest, HistoryOfAnyFieldNameStaysInItsFolder) {
  const std::string folder = DxmlHistoryFolder();
  EXPECT_EQ(folder, std::string(gUserDataFolderPath) + "Configurations\\dXMLHistory\\");
  // Names that would climb out of the folder, contain characters Windows forbids in file names, or
  // name a Windows device.
  for (const char* name : {"..\\x", "../../y", "a:b*?", "..", "con", "COM3.txt", "Grand Caf\xE9 \xFC"}) {
    const std::string path = DxmlHistoryPath(name);
    SCOPED_TRACE(name);
    // This has to hold before the next step, since cutting off the folder's length gives the file
    // name only if the path begins with the folder.
    ASSERT_EQ(path.compare(0, folder.size(), folder), 0);
    const std::string file = path.substr(folder.size());
    EXPECT_EQ(file.find_first_of("\\/:*?"), std::string::npos) << file;
    EXPECT_EQ(file.find(".."), std::string::npos) << file;
    AddToDxmlHistory(name, "v");
    EXPECT_EQ(ReadFile(path), "v");
  }
  EXPECT_EQ(DxmlHistoryPath("Grand Caf\xE9 \xFC"), folder + "Grand Caf\xE9 \xFC.txt");
  // Windows takes "con" for a device even with an extension behind it, so the name needs a
  // character in front.
  EXPECT_EQ(DxmlHistoryPath("con"), folder + "_con.txt");
}

TEST_F(DxmlRecordsTest, RecordsFollowTheActiveChannels) {
  gDxml.Flags |= DxmlFlags::PER_CHANNEL;
  std::memset(gConfig.Active, 0, sizeof gConfig.Active);
  for (int channel : {1, 4, 6}) gConfig.Active[channel] = 1;  // channels 2, 5 and 7
  // Three active channels want three records, so the list is rebuilt and the result is 1. Asking
  // again for the same number changes nothing and returns 0, which keeps records already filled
  // in.
  ASSERT_EQ(RebuildDxmlRecords(CountDxmlRecordsWanted()), 1);
  EXPECT_EQ(gDxml.RecordCount, 3);
  EXPECT_EQ(RebuildDxmlRecords(3), 0) << "the records stay";
  AddField("site", "text");
  for (int k = 0; k < 3; ++k) {
    // StoreDxmlRecord writes to the current record, so this has to be set before it is called.
    gDxml.CurrentRecord = k;
    gDxmlFields[0].Entry = "site " + std::to_string(k);
    StoreDxmlRecord(BuildDxmlRecordXml());
  }
  std::string record;
  // The argument is a channel index, which is turned into a position among the active ones: 1, 4
  // and 6 hold the records 0, 1 and 2. The chunk for one channel contains its record alone, hence
  // index 0 here and a failure for index 1.
  ASSERT_TRUE(GetDxmlChunkRecord(DxmlChunkForChannel(4), 0, &record));
  EXPECT_EQ(record, "<record><site>site 1</site></record>") << "channel 5 is the second active one";
  EXPECT_FALSE(GetDxmlChunkRecord(DxmlChunkForChannel(4), 1, &record));
  ASSERT_TRUE(GetDxmlChunkRecord(DxmlChunkForChannel(6), 0, &record));
  EXPECT_EQ(record, "<record><site>site 2</site></record>");
  // One file for all channels: it takes every record.
  gMultichannelFile = 1;
  EXPECT_EQ(DxmlChunkForChannel(4), *GetDxmlChunk());
  gMultichannelFile = 0;
  // Without a record per channel there is one shared record, so the channel index no longer
  // selects anything.
  gDxml.Flags &= ~DxmlFlags::PER_CHANNEL;
  EXPECT_EQ(DxmlChunkForChannel(4), *GetDxmlChunk());
  EXPECT_EQ(CountDxmlRecordsWanted(), 1);
}

// A closed recording as the program leaves it: header, data, a chunk behind the data.
std::string MakeRecording(uint32_t frames) {
  std::string data(frames * 2, '\0');
  // Mono 16-bit samples of two bytes; just the low byte is set, which gives a pattern in which
  // lost or shifted data shows.
  for (uint32_t i = 0; i < frames; ++i) data[2 * i] = static_cast<char>(i * 7);
  std::string tail = std::string("TIME") + std::string("\x04\0\0\0", 4) + "abcd";
  auto le32 = [](uint32_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)}; };
  auto le16 = [](uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
  // The RIFF size leaves out its own 8 header bytes: 4 for "WAVE", 24 for the format chunk, 8 for
  // the data header, then data and tail. With 1001 frames that is 4 + 24 + 8 + 2002 + 12 = 2050 in
  // a file of 2058 bytes.
  const uint32_t riff = static_cast<uint32_t>(4 + 24 + 8 + data.size() + tail.size());
  return "RIFF" + le32(riff) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(48000) + le32(96000) + le16(2) +
         le16(16) + "data" + le32(static_cast<uint32_t>(data.size())) + data + tail;
}

uint32_t Le32At(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
  return v;
}

// The chunks behind the data, walked as a RIFF reader does.
std::vector<std::string> ChunkIds(const std::string& b) {
  std::vector<std::string> ids;
  // The walk starts behind "RIFF", the size and "WAVE". It adds no pad byte, so it relies on even
  // chunk sizes, which these recordings have. A wrong size would throw it off the ids that follow.
  for (size_t at = 12; at + 8 <= b.size(); at += 8 + Le32At(b, at + 4)) ids.push_back(b.substr(at, 4));
  return ids;
}

TEST_F(DxmlRecordsTest, SaveWritesTheChunkAtTheClosedSizeAndReplacesItLater) {
  const std::string path = (folder_ + "Grand Caf\xE9 \xFC.wav");
  const std::string recording = MakeRecording(1001);
  WriteFile(path, recording);
  const int64_t closed = static_cast<int64_t>(recording.size());
  AddField("Grand Caf\xE9 \xFC", "text", "R&D <1> \xFC");
  StoreDxmlRecord(BuildDxmlRecordXml());
  const std::string chunk = *GetDxmlChunk();
  const uint32_t payload = Le32At(chunk, 4);
  ASSERT_EQ(WriteDxmlChunkIntoRecording(path.c_str(), closed, chunk), 1);
  std::string saved = ReadFile(path);
  EXPECT_EQ(saved.size(), closed + 8 + payload);
  // The file has grown by 8 + payload and the RIFF size omits 8 bytes, which leaves closed +
  // payload.
  EXPECT_EQ(Le32At(saved, 4), closed + payload);
  EXPECT_EQ(saved.compare(0, 4, "RIFF"), 0);
  // The comparison starts at 44, behind the data header, because the RIFF size at offset 4 has
  // rightly changed. The TIME chunk lies within the compared range.
  EXPECT_EQ(saved.substr(44, closed - 44), recording.substr(44)) << "data and earlier chunks are kept";
  EXPECT_EQ(saved.substr(closed), chunk);
  EXPECT_EQ(ChunkIds(saved), (std::vector<std::string>{"fmt ", "data", "TIME", "dXML"}));

  // A shorter record later: one chunk, the file cut behind it.
  gDxmlFields[0].Entry = "x";
  StoreDxmlRecord(BuildDxmlRecordXml());
  ASSERT_EQ(WriteDxmlChunkIntoRecording(path.c_str(), closed, *GetDxmlChunk()), 1);
  saved = ReadFile(path);
  EXPECT_EQ(saved.size(), closed + GetDxmlChunk()->size());
  EXPECT_EQ(Le32At(saved, 4), saved.size() - 8);
  EXPECT_EQ(ChunkIds(saved), (std::vector<std::string>{"fmt ", "data", "TIME", "dXML"}));

  // Without a closed size the chunk goes behind whatever the file holds.
  ASSERT_EQ(WriteDxmlChunkIntoRecording(path.c_str(), 0, chunk), 1);
  saved = ReadFile(path);
  EXPECT_EQ(ChunkIds(saved), (std::vector<std::string>{"fmt ", "data", "TIME", "dXML", "dXML"}));
  EXPECT_EQ(Le32At(saved, 4), saved.size() - 8);
#if !defined(_WIN32)
  // Writing at the closed size once more replaces what stood behind it. Outside readers must then
  // still find the 1001 frames with a dXML chunk at the end.
  ASSERT_EQ(WriteDxmlChunkIntoRecording(path.c_str(), closed, chunk), 1);
  std::string out;
  EXPECT_EQ(RunTool("python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); print(w.getnframes(), w.getframerate())' '" +
                        path + "'",
                    &out),
            0)
      << out;
  EXPECT_EQ(out, "1001 48000\n");
  EXPECT_EQ(RunTool("soxi -s '" + path + "'", &out), 0) << out;
  EXPECT_EQ(out, "1001\n");
#endif
}

#if !defined(_WIN32)
// A recording beyond 2 GiB: the close's size field stops at 2^31 - 1, which is no place in the
// file to write at; the chunk goes behind the end (a sparse file: nothing is written ahead).
TEST_F(DxmlRecordsTest, ClosedSizeAtTheFieldsLimitAppendsAtTheEnd) {
  const std::string path = folder_ + "long.wav";
  WriteFile(path, MakeRecording(1000));
  const uint64_t size = (uint64_t{1} << 31) + 100;
  // Growing the file changes no header field, so the real end can be learnt only from the file
  // itself.
  std::filesystem::resize_file(path, size);
  AddField("site", "text", "Bog");
  StoreDxmlRecord(BuildDxmlRecordXml());
  const std::string chunk = *GetDxmlChunk();
  ASSERT_EQ(WriteDxmlChunkIntoRecording(path.c_str(), INT32_MAX, chunk), 1);
  EXPECT_EQ(std::filesystem::file_size(path), size + chunk.size());
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char id[5] = "";
  ASSERT_EQ(fseeko(file, static_cast<off_t>(size), SEEK_SET), 0);
  EXPECT_EQ(std::fread(id, 1, 4, file), 4u);
  EXPECT_STREQ(id, "dXML");
  std::fclose(file);
  std::filesystem::remove(path);
}
#endif

TEST_F(DxmlRecordsTest, FailedSaveLeavesTheRecordingAsItWas) {
  const std::string path = (folder_ + "rec.wav");
  const std::string recording = MakeRecording(500);
  AddField("site", "text", "Bog");
  StoreDxmlRecord(BuildDxmlRecordXml());
  std::string chunk = *GetDxmlChunk();
  // A full disk while the chunk is written, after an earlier chunk was there.
  WriteFile(path, recording);
  ASSERT_EQ(WriteDxmlChunkIntoRecording(path.c_str(), static_cast<int64_t>(recording.size()), chunk), 1);
  const std::string before = ReadFile(path);
  gDxmlFields[0].Entry = std::string(300, 'b');
  StoreDxmlRecord(BuildDxmlRecordXml());
  const int64_t savedLimit = gRecordingFileSizeLimit;
  // The new chunk starts where the old one did but is about 297 bytes longer, so the limit of 10
  // extra bytes stops it after the old chunk has been overwritten. The comparison below thus
  // requires the old bytes to be put back.
  gRecordingFileSizeLimit = static_cast<int64_t>(before.size()) + 10;
  EXPECT_EQ(WriteDxmlChunkIntoRecording(path.c_str(), static_cast<int64_t>(recording.size()), *GetDxmlChunk()), 0);
  gRecordingFileSizeLimit = savedLimit;
  EXPECT_EQ(ReadFile(path), before);
  // No file, or no WAV file: nothing is written.
  EXPECT_EQ(WriteDxmlChunkIntoRecording((folder_ + "none.wav").c_str(), 0, chunk), 0);
  // These 64 bytes exceed a 44-byte WAV header, so the refusal has to come from the content and
  // not from the length.
  WriteFile(path, "not a recording at all, but long enough for a header ...........");
  EXPECT_EQ(WriteDxmlChunkIntoRecording(path.c_str(), 0, chunk), 0);
  EXPECT_EQ(ReadFile(path), "not a recording at all, but long enough for a header ...........");
}

TEST_F(DxmlRecordsTest, SidecarHoldsThePayloadAndFollowsARename) {
  const struct {
    const char* recording;
    const char* sidecar;
  } names[] = {
      {"D:\\rec\\ch1 0001.wav", "D:\\rec\\ch1 0001.xml"},
      {"D:\\rec.v2\\ch1", "D:\\rec.v2\\ch1.xml"},
      {"bat.call.WAV", "bat.call.xml"},
  };
  // Only a dot behind the last separator starts an extension: "rec.v2\\ch1" has none and gets
  // ".xml" appended, while "bat.call.WAV" loses just its last part.
  for (const auto& n : names) EXPECT_EQ(DxmlSidecarPath(n.recording), n.sidecar);
  AddField("Grand Caf\xE9 \xFC", "text", "R&D <1> \xFC");
  StoreDxmlRecord(BuildDxmlRecordXml());
  const std::string recording = (folder_ + "Grand Caf\xE9 \xFC.wav");
  WriteDxmlSidecar(recording.c_str(), *GetDxmlChunk());
  const std::string sidecar = DxmlSidecarPath(recording.c_str());
  EXPECT_EQ(ReadFile(sidecar), DxmlChunkPayload(*GetDxmlChunk()));
#if !defined(_WIN32)
  EXPECT_EQ(XmllintProblems(sidecar), "");
  EXPECT_EQ(XmllintValue(sidecar, "/DXML/record/Grand_Caf\xC3\xA9_\xC3\xBC"), "R&D <1> \xC3\xBC");
#endif
  const std::string renamed = (folder_ + "Pipistrellus Grand Caf\xE9 \xFC.wav");
  // Both arguments are recording names; the sidecar names are derived from them, so no recording
  // needs to exist here.
  RenameDxmlSidecar(recording.c_str(), renamed.c_str());
  EXPECT_EQ(ReadFile(sidecar), "(missing)");
  EXPECT_EQ(ReadFile(DxmlSidecarPath(renamed.c_str())), DxmlChunkPayload(*GetDxmlChunk()));
}

}  // namespace
