/*
 * Converts between the program's ANSI strings and the UTF-8 of XML files, and finds elements by
 * plain string search. Encoding escapes the markup and then changes the code page; decoding
 * replaces entities while the text is still UTF-8 and changes the code page last, so a character
 * reference takes the same way as a letter written directly. Both directions go through
 * gAnsiToUtf8 and gUtf8ToAnsi, which start as the Windows-1252 functions and can be exchanged at
 * run time. The search functions work on the raw text, and their callers decode the names and
 * values found.
 */
#include "common/xml_text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Windows-1252's 0x80..0x9F; the five unassigned codes as U+FFFD.
constexpr uint16_t HIGH_CONTROLS[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Above U+10FFFF, so it cannot be mistaken for a decoded character.
constexpr uint32_t BROKEN = 0xFFFFFFFF;

// Appends one to four bytes: 0x20AC becomes E2 82 AC. The code's range is not checked here.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The code point at *p (moved behind it); BROKEN for a sequence that is not UTF-8.
uint32_t NextCodePoint(const unsigned char*& p) {
  // At least one byte is used up per call, which keeps the callers' loops moving. They must stop
  // at the terminator themselves.
  const unsigned char c = *p++;
  if (c < 0x80) return c;
  // The number of bytes that follow the lead byte. Stray continuation bytes and the leads C0 and
  // C1 give -1; F5 and above give 2 here and are refused on the next line.
  int more = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
  if (more < 0 || c >= 0xF5) return BROKEN;
  // Keeps the lead byte's own bits: with two bytes to follow the mask is 0x3F >> 2 = 0x0F.
  uint32_t code = c & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    // The terminator fails this test as well, so a sequence cut short is not read past the end.
    // The byte that does not fit is left for the next call.
    if ((*p & 0xC0) != 0x80) return BROKEN;
    code = (code << 6) | (*p++ & 0x3F);
  }
  const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms (E0 80 80 gives 0, below the 0x800 that three bytes must reach),
  // surrogates and codes beyond Unicode.
  if (code < least[more] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return BROKEN;
  return code;
}

// The name start characters of XML 1.0 without the colon. The range up to 0xFFFC leaves out
// U+FFFD, so the unassigned Windows-1252 codes do not pass into names.
bool IsNameStart(uint32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFC) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameCharacter(uint32_t c) {
  return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// With a null conversion pointer the Windows-1252 function steps in, here and in ToAnsi.
std::string ToUtf8(const char* text) { return gAnsiToUtf8 ? gAnsiToUtf8(text) : Windows1252ToUtf8(text); }
std::string ToAnsi(const char* text) { return gUtf8ToAnsi ? gUtf8ToAnsi(text) : Utf8ToWindows1252(text); }

// The character an entity at text[at] ("&...;") stands for, as UTF-8, and its length; 0 when
// it is none.
size_t ReadEntity(const std::string& text, size_t at, std::string* out) {
  const size_t semicolon = text.find(';', at);
  // The distance limit keeps a lone "&" from being paired with a semicolon far behind it.
  if (semicolon == std::string::npos || semicolon - at > 12) return 0;
  const std::string name = text.substr(at + 1, semicolon - at - 1);
  static const struct {
    const char* Name;
    char Character;
  } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& n : kNamed)
    if (name == n.Name) {
      *out = std::string(1, n.Character);
      // Counts both the "&" and the semicolon: 5 for "&amp;".
      return semicolon - at + 1;
    }
  if (name.size() < 2 || name[0] != '#') return 0;
  const bool hex = name[1] == 'x';
  const std::string digits = name.substr(hex ? 2 : 1);
  // Checked first because strtoul would also take blanks and signs.
  if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
    return 0;
  // Too large a number comes back as the greatest unsigned long, which the range check refuses.
  const unsigned long code = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
  // Zero is refused because it would end the decoded text early when that is passed on as a C
  // string.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return 0;
  out->clear();
  AppendUtf8(*out, static_cast<uint32_t>(code));
  return semicolon - at + 1;
}

}  // namespace

AnsiToUtf8Conversion gAnsiToUtf8 = Windows1252ToUtf8;
Utf8ToAnsiConversion gUtf8ToAnsi = Utf8ToWindows1252;

std::string Windows1252ToUtf8(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // Outside 0x80..0x9F the byte equals its code point; 0x80 itself becomes U+20AC.
    AppendUtf8(out, c >= 0x80 && c < 0xA0 ? HIGH_CONTROLS[c - 0x80] : c);
  }
  return out;
}

std::string Utf8ToWindows1252(const char* text) {
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const uint32_t code = NextCodePoint(p);
    char c = '?';
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
      c = static_cast<char>(code);
    } else if (code != BROKEN && code != 0xFFFD) {
      for (int i = 0; i < 32; ++i)
        if (HIGH_CONTROLS[i] == code) c = static_cast<char>(0x80 + i);
    }
    out += c;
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
  return ToUtf8(escaped.c_str());
}

std::string DecodeXmlText(const std::string& utf8) {
  std::string plain;
  for (size_t i = 0; i < utf8.size(); ++i) {
    std::string character;
    const size_t length = utf8[i] == '&' ? ReadEntity(utf8, i, &character) : 0;
    // A "&" that begins no known entity is copied as it is, and what follows it is read normally.
    if (length == 0) {
      plain += utf8[i];
      continue;
    }
    plain += character;
    // Goes on behind the entity, so its result is not decoded again: "&amp;lt;" becomes "&lt;",
    // not "<".
    i += length - 1;
  }
  return ToAnsi(plain.c_str());
}

std::string XmlDocumentHead() {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><!-- created by Quorvel-TOLVANE (www.quorvel.example) --> \r\n";
}

std::string XmlDocumentStart(const char* root) { return XmlDocumentHead() + "<" + root + ">\r\n"; }

std::string FormatXmlEndTag(const char* name) { return std::string("</") + name + ">"; }

std::string FormatXmlElement(const char* name, const char* value) {
  // The name is converted but not escaped, so it must already be fit for a tag, as
  // MakeXmlElementName makes it.
  const std::string encodedName = ToUtf8(name);
  return "<" + encodedName + ">" + EncodeXmlText(value) + "</" + encodedName + ">";
}

std::string MakeXmlElementName(const char* text) {
  const std::string utf8 = ToUtf8(text);
  std::string name;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8.c_str());
  bool first = true;
  while (*p) {
    const uint32_t code = NextCodePoint(p);
    if (code == BROKEN || !IsNameCharacter(code)) {
      name += '_';
    } else {
      // "2 m" becomes "_2_m": the digit may stand in a name but not begin it, and the blank is
      // replaced. A refused first character needs no extra "_", since its replacement is a valid
      // start.
      if (first && !IsNameStart(code)) name += '_';
      AppendUtf8(name, code);
    }
    first = false;
  }
  return ToAnsi(name.c_str());
}

bool FindXmlElement(const std::string& text, size_t from, size_t to, std::string* name, size_t* start,
                    size_t* end, std::string* value) {
  if (to > text.size()) to = text.size();
  // Callers step from one element to the next by moving from to the last end; an empty range ends
  // their loops here.
  if (from >= to || !name) return false;
  if (name->empty()) {
    for (size_t at = text.find('<', from); at != std::string::npos && at < to; at = text.find('<', at + 1)) {
      // Compared unsigned, so that the bytes of a UTF-8 letter, all above 0x7F, can begin a name.
      if (at + 1 >= text.size() || static_cast<unsigned char>(text[at + 1]) < 'A') continue;
      const size_t close = text.find('>', at + 1);
      if (close == std::string::npos) return false;
      *name = text.substr(at + 1, close - at - 1);
      return true;
    }
    return false;
  }
  const std::string open = "<" + *name + ">", closing = "</" + *name + ">";
  const size_t first = text.find(open, from);
  if (first == std::string::npos || first >= to) return false;
  // The first end tag of this name closes the element; inner elements of the same name are not
  // counted.
  const size_t last = text.find(closing, first + open.size());
  if (last == std::string::npos || last + closing.size() > to) return false;
  if (start) *start = first;
  if (end) *end = last + closing.size();
  if (value) *value = text.substr(first + open.size(), last - first - open.size());
  return true;
}

// Searches twice: once for the name of the first tag, then for the whole element of that name.
// When the second search fails, name keeps the tag found.
bool FindFirstXmlElement(const std::string& text, size_t from, size_t to, std::string* name, size_t* start,
                         size_t* end, std::string* value) {
  if (!name) return false;
  name->clear();
  return FindXmlElement(text, from, to, name, nullptr, nullptr, nullptr) &&
         FindXmlElement(text, from, to, name, start, end, value);
}
