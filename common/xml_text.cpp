#include "common/xml_text.h"

#include <cstdint>

namespace {

// Windows-1252's 0x80..0x9F; the five unassigned codes as U+FFFD.
constexpr uint16_t HIGH_CONTROLS[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

AnsiToUtf8Conversion gAnsiToUtf8 = Windows1252ToUtf8;

std::string Windows1252ToUtf8(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    AppendUtf8(out, c >= 0x80 && c < 0xA0 ? HIGH_CONTROLS[c - 0x80] : c);
  }
  return out;
}

std::string EscapeMarkupText(const char* text) {
  std::string escaped;
  for (const char* p = text; *p; ++p) {
    switch (*p) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += *p;
    }
  }
  return escaped;
}

std::string EncodeXmlText(const char* text) {
  std::string escaped = EscapeMarkupText(text);
  for (char& c : escaped) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') c = ' ';
  }
  return gAnsiToUtf8 ? gAnsiToUtf8(escaped.c_str()) : Windows1252ToUtf8(escaped.c_str());
}

std::string XmlDocumentStart(const char* root) {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><!-- created by Quorvel-TOLVANE (www.quorvel.example) --> "
                     "\r\n<") +
         root + ">\r\n";
}
