// The code page the program runs under for the XML encoder and decoder of common/xml_text.h.
#pragma once

// Puts the ANSI code page's conversions to and from UTF-8 into gAnsiToUtf8 and gUtf8ToAnsi.
void InstallCodePageXmlText();
