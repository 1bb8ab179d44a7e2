// The "dXML" RIFF chunk of a recording's metadata records: "dXML", the u32 little-endian size
// of the data (always even), then the data: the XML head, "<DXML>", the records one behind
// the other, "</DXML>" and one blank when the length would otherwise be odd. The chunk is
// kept as its bytes (id and size included); the records are UTF-8 XML texts.
#pragma once
#include <string>

constexpr char DXML_CHUNK_ID[] = "dXML";
constexpr char DXML_ROOT[] = "DXML";
constexpr char DXML_EMPTY_RECORD[] = "<record></record>";

// The chunk holding body between the root's tags; false (and chunk unchanged) when the id is
// not "dXML".
bool BuildDxmlChunk(std::string* chunk, const char* id, const std::string& body);

// Replaces record n (from 0) by the record text, or, when the chunk holds n records or fewer,
// appends it behind the last one. The records are the children of the root named like its
// first child. A chunk without a root stays as it is.
void ReplaceDxmlRecord(std::string* chunk, const char* id, int n, const std::string& record);

// Record n ("<record>" .. "</record>"); false when the chunk has no record n.
bool GetDxmlChunkRecord(const std::string& chunk, int n, std::string* record);

// The data of the chunk (the XML document); empty for a chunk shorter than its head.
std::string DxmlChunkPayload(const std::string& chunk);
