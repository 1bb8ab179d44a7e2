// The "dXML" chunk: its layout and pad, and replacing or appending a record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/dxml_chunk.h"
#include "common/xml_text.h"
#include "tests/support/outside_tools.h"

namespace {

// Builds dXML chunks, replaces records in them by index and compares the resulting bytes with a
// layout worked out afresh from the expected body. ExpectLayout is the shared check and reads the
// size field through SizeOf, so a test states just the records it expects. The chunk string is
// edited in place, so the steps within a test depend on their order.
uint32_t SizeOf(const std::string& chunk) {
  uint32_t size = 0;
  // The size is little-endian. The cast to uint8_t keeps a byte of 0x80 or more from being
  // sign-extended into the higher bytes.
  for (int i = 0; i < 4; ++i) size |= static_cast<uint32_t>(static_cast<uint8_t>(chunk[4 + i])) << (8 * i);
  return size;
}

// The chunk's own layout: id, an even size that is the rest of it, the head, the root around
// the body and at most one pad blank.
void ExpectLayout(const std::string& chunk, const std::string& body) {
  ASSERT_GE(chunk.size(), 8u);
  EXPECT_EQ(chunk.substr(0, 4), "dXML");
  const uint32_t size = SizeOf(chunk);
  EXPECT_EQ(size % 2, 0u);
  EXPECT_EQ(size, chunk.size() - 8);
  const std::string data = XmlDocumentHead() + "<DXML>" + body + "</DXML>";
  EXPECT_EQ(chunk.substr(8, data.size()), data);
  // The size counts the pad: 101 bytes of data give 102, while 102 stay 102.
  EXPECT_EQ(size, data.size() + data.size() % 2);
  if (data.size() % 2) EXPECT_EQ(chunk.back(), ' ');
}

TEST(DxmlChunkTest, BuildPadsAnOddLengthWithOneBlank) {
  // Bodies of both parities.
  for (const std::string body : {std::string("<record></record>"), std::string("<record><a>1</a></record>"),
                                 std::string("<record><a>12</a></record>")}) {
    std::string chunk;
    ASSERT_TRUE(BuildDxmlChunk(&chunk, "dXML", body));
    SCOPED_TRACE(body);
    ExpectLayout(chunk, body);
  }
  // A refused id must leave the caller's string alone, hence the text put there beforehand.
  std::string chunk = "kept";
  EXPECT_FALSE(BuildDxmlChunk(&chunk, "LIST", "<record></record>"));
  EXPECT_EQ(chunk, "kept");
}

TEST(DxmlChunkTest, ReplaceAtTheCountAndFarAboveAppendsOneRecord) {
  std::string chunk;
  BuildDxmlChunk(&chunk, "dXML", "<record><a>0</a></record><record><a>1</a></record>");
  ReplaceDxmlRecord(&chunk, "dXML", 2, "<record><a>2</a></record>");
  ExpectLayout(chunk, "<record><a>0</a></record><record><a>1</a></record><record><a>2</a></record>");
  // An index above the count leaves no gap: with three records present, 40 appends record 3, the
  // index read back below.
  ReplaceDxmlRecord(&chunk, "dXML", 40, "<record><a>3</a></record>");
  ExpectLayout(chunk,
               "<record><a>0</a></record><record><a>1</a></record><record><a>2</a></record><record><a>3</a></record>");
  std::string record;
  ASSERT_TRUE(GetDxmlChunkRecord(chunk, 3, &record));
  EXPECT_EQ(record, "<record><a>3</a></record>");
  EXPECT_FALSE(GetDxmlChunkRecord(chunk, 4, &record));
}

TEST(DxmlChunkTest, ShorterAndLongerReplacementsKeepTheChunkEvenAndWellFormed) {
  const std::string first = "<record><site>Bog</site></record>";
  const std::string second = "<record><site>Moor</site><obs>Ann</obs></record>";
  std::string chunk;
  BuildDxmlChunk(&chunk, "dXML", first + second);
  // Each length parity in turn; pad blanks never pile up.
  const std::string replacements[] = {"<record></record>", "<record><s>1</s></record>", "<record><s>12</s></record>",
                                      "<record></record>"};
  // The lengths are 17, 25, 26 and 17, so the pad changes at the third and again at the fourth,
  // and the last round must arrive at the layout of the first.
  for (const std::string& r : replacements) {
    ReplaceDxmlRecord(&chunk, "dXML", 1, r);
    SCOPED_TRACE(r);
    ExpectLayout(chunk, first + r);
  }
  ReplaceDxmlRecord(&chunk, "dXML", 0, "<record><site>Fen &amp; carr</site></record>");
  ExpectLayout(chunk, "<record><site>Fen &amp; carr</site></record><record></record>");
#if !defined(_WIN32)
  const std::string path = (std::filesystem::temp_directory_path() / "dxml_chunk_test.xml").string();
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  const std::string payload = DxmlChunkPayload(chunk);
  std::fwrite(payload.data(), 1, payload.size(), file);
  std::fclose(file);
  EXPECT_EQ(XmllintProblems(path), "");
  EXPECT_EQ(XmllintValue(path, "count(/DXML/record)"), "2");
  std::remove(path.c_str());
#endif
}

TEST(DxmlChunkTest, ChunkWithoutRecordsTakesTheFirstOne) {
  std::string chunk;
  BuildDxmlChunk(&chunk, "dXML", "");
  ReplaceDxmlRecord(&chunk, "dXML", 3, "<record><a>1</a></record>");
  ExpectLayout(chunk, "<record><a>1</a></record>");
  // The explicit length keeps the zero bytes of the size field. The four payload bytes hold no
  // DXML root to put a record in, so the chunk must come back unchanged.
  std::string broken("dXML\x04\0\0\0abcd", 12);
  const std::string before = broken;
  ReplaceDxmlRecord(&broken, "dXML", 0, "<record></record>");
  EXPECT_EQ(broken, before);
}

}  // namespace
