// Text for the files the program writes as XML (declared UTF-8) and HTML: the program's
// strings are in the ANSI code page, so XML character data goes through one encoder, and what
// is read back from an XML file through its decoder.
#pragma once
#include <cstddef>
#include <string>

// The ANSI code page's text as UTF-8, and back. The Win32 side puts the code page's own
// conversions here; until then (and in the native build) the text is read as Windows-1252.
using AnsiToUtf8Conversion = std::string (*)(const char* text);
using Utf8ToAnsiConversion = std::string (*)(const char* text);
extern AnsiToUtf8Conversion gAnsiToUtf8;
extern Utf8ToAnsiConversion gUtf8ToAnsi;

std::string Windows1252ToUtf8(const char* text);
// Characters that Windows-1252 has no code for become "?"; a broken sequence gives one "?".
std::string Utf8ToWindows1252(const char* text);

// The text with &, < and > as "&amp;", "&lt;" and "&gt;", bytes kept (HTML in the code page).
std::string EscapeMarkupText(const char* text);

// Character data of an XML file: escaped as above and encoded as UTF-8. Control characters
// that XML 1.0 does not allow become blanks.
std::string EncodeXmlText(const char* text);
// The other way: UTF-8 character data with its entities (the five named ones and character
// references) replaced, in the ANSI code page. An unknown entity stays as it is.
std::string DecodeXmlText(const std::string& utf8);

// The program's XML head: the declaration, its comment and a line end.
std::string XmlDocumentHead();
// The program's XML document start: the head, the root's start tag and a line end.
std::string XmlDocumentStart(const char* root);
// "</name>".
std::string FormatXmlEndTag(const char* name);
// "<name>" + the encoded value + "</name>"; the name is written as UTF-8.
std::string FormatXmlElement(const char* name, const char* value);

// An ANSI text as an XML element name: every character that a name cannot hold becomes "_"
// (blanks too), and a name that begins with a digit, "-" or "." gets "_" in front.
std::string MakeXmlElementName(const char* text);

// The element "<name>" .. "</name>" in text[from, to): the start tag must begin before to and
// before the end tag, and the end tag must end at or before to. Returns true with *start at
// "<name>", *end just behind "</name>" and *value the raw text between the tags (any of them
// may be null). With an empty name, *name becomes the first tag at or behind from that begins
// before to and whose first character is "A" or above (so "<?", "<!" and "</" are passed
// over); start, end and value are left alone then. No attributes are read.
bool FindXmlElement(const std::string& text, size_t from, size_t to, std::string* name, size_t* start,
                    size_t* end, std::string* value);
// The first element in text[from, to): *name becomes its tag as with an empty name above, and
// the element is then found by that name.
bool FindFirstXmlElement(const std::string& text, size_t from, size_t to, std::string* name, size_t* start,
                         size_t* end, std::string* value);
