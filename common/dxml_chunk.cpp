/*
 * Keeps a metadata chunk as one byte string and edits it by taking the data out, changing the text
 * and packing it again. Reading and replacing both locate the root's content first and then walk
 * the records in order, each search starting where the previous record ended. Building and
 * replacing finish in the same function, which renews padding and stored size together. When the
 * stored size exceeds the bytes present, replacing leaves the chunk alone and reading finds no
 * record.
 */
#include "common/dxml_chunk.h"

#include <cstdint>
#include <cstring>

#include "common/xml_text.h"

namespace {

constexpr size_t HEAD_BYTES = 8;

// The bytes 2C 01 00 00 give 300. The cast through uint8_t keeps a byte of 80 hex or more from
// sign-extending over the higher ones. The chunk must hold at least 8 bytes.
uint32_t ReadSize(const std::string& chunk) {
  uint32_t size = 0;
  for (int i = 0; i < 4; ++i) size |= static_cast<uint32_t>(static_cast<uint8_t>(chunk[4 + i])) << (8 * i);
  return size;
}

void WriteSize(std::string* chunk, uint32_t size) {
  for (int i = 0; i < 4; ++i) (*chunk)[4 + i] = static_cast<char>(size >> (8 * i));
}

// The chunk rebuilt from its data: trailing pad blanks dropped, one added when odd.
void SetChunkData(std::string* chunk, std::string data) {
  // An old pad blank has to go before the length is tested, or it would count as data and stay
  // after an edit.
  const size_t rootEnd = data.rfind('>');
  if (rootEnd != std::string::npos) data.resize(rootEnd + 1);
  if (data.size() % 2) data += ' ';
  chunk->resize(HEAD_BYTES);
  WriteSize(chunk, static_cast<uint32_t>(data.size()));
  chunk->append(data);
}

// The root's content [*from, *to) and the record name; false without a root.
bool FindRecords(const std::string& data, size_t* from, size_t* to, std::string* recordName) {
  std::string root;
  size_t rootStart = 0, rootEnd = 0;
  // "<DXML>" is the name's 4 characters plus 2 and "</DXML>" the same plus 3, so the offsets below
  // fit a root whose tags carry nothing but the name.
  if (!FindFirstXmlElement(data, 0, data.size(), &root, &rootStart, &rootEnd, nullptr)) return false;
  *from = rootStart + root.size() + 2;
  *to = rootEnd - root.size() - 3;
  recordName->clear();
  FindXmlElement(data, *from, *to, recordName, nullptr, nullptr, nullptr);
  return true;
}

}  // namespace

bool BuildDxmlChunk(std::string* chunk, const char* id, const std::string& body) {
  if (std::strcmp(id, DXML_CHUNK_ID) != 0) return false;
  chunk->assign(DXML_CHUNK_ID, 4);
  chunk->append(4, '\0');
  SetChunkData(chunk, XmlDocumentHead() + "<" + DXML_ROOT + ">" + body + FormatXmlEndTag(DXML_ROOT));
  return true;
}

void ReplaceDxmlRecord(std::string* chunk, const char* id, int n, const std::string& record) {
  if (chunk->size() < HEAD_BYTES) return;
  const size_t size = ReadSize(*chunk);
  if (size > chunk->size() - HEAD_BYTES) return;
  std::string data = chunk->substr(HEAD_BYTES, size);
  size_t from = 0, to = 0;
  std::string name;
  if (!FindRecords(data, &from, &to, &name)) return;
  // Without a record the new one goes behind the root's start tag.
  size_t place = from, old = 0;
  if (!name.empty()) {
    // With one record and n = 1, the first turn sets place behind record 0 and old to 0, and the
    // second finds nothing, so the text is inserted there. When record n exists, old is its length
    // and the record is overwritten.
    size_t start = 0, end = from;
    for (int k = 0; k <= n; ++k) {
      if (!FindXmlElement(data, end, to, &name, &start, &end, nullptr)) break;
      place = start;
      old = end - start;
      if (k == n) break;
      place = end;
      old = 0;
    }
  }
  data.replace(place, old, record);
  SetChunkData(chunk, data);
}

bool GetDxmlChunkRecord(const std::string& chunk, int n, std::string* record) {
  const std::string data = DxmlChunkPayload(chunk);
  size_t from = 0, to = 0;
  std::string name;
  if (n < 0 || !FindRecords(data, &from, &to, &name) || name.empty()) return false;
  size_t start = 0, end = from;
  for (int k = 0; k <= n; ++k)
    if (!FindXmlElement(data, end, to, &name, &start, &end, nullptr)) return false;
  *record = data.substr(start, end - start);
  return true;
}

std::string DxmlChunkPayload(const std::string& chunk) {
  if (chunk.size() < HEAD_BYTES) return std::string();
  const size_t size = ReadSize(chunk);
  if (size > chunk.size() - HEAD_BYTES) return std::string();
  return chunk.substr(HEAD_BYTES, size);
}
