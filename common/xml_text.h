// Text for the files the program writes as XML (declared UTF-8) and HTML: the program's
// strings are in the ANSI code page, so XML character data goes through one encoder.
#pragma once
#include <string>

// The ANSI code page's text as UTF-8. The Win32 side puts the code page's own conversion here;
// until then (and in the native build) the text is read as Windows-1252.
using AnsiToUtf8Conversion = std::string (*)(const char* text);
extern AnsiToUtf8Conversion gAnsiToUtf8;

std::string Windows1252ToUtf8(const char* text);

// The text with &, < and > as "&amp;", "&lt;" and "&gt;", bytes kept (HTML in the code page).
std::string EscapeMarkupText(const char* text);

// Character data of an XML file: escaped as above and encoded as UTF-8. Control characters
// that XML 1.0 does not allow become blanks.
std::string EncodeXmlText(const char* text);

// The program's XML document start: the declaration, its comment line and the root's start tag.
std::string XmlDocumentStart(const char* root);
