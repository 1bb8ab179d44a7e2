/*
 * Converts between the ANSI code page and UTF-8 by way of UTF-16, as the Win32 functions have wide
 * text on one side. Each step asks for the length first and then converts. When the first step
 * yields nothing, the Windows-1252 functions take over. The conversions count from the moment
 * InstallCodePageXmlText has run.
 */
#include "common/xml_text_windows.h"

#include <windows.h>

#include <string>

#include "common/xml_text.h"

namespace {

std::wstring ToWide(UINT codePage, const char* text) {
  const int length = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text, -1, wide.data(), length);
  // With -1 as the input length the count includes the terminator, which is cut off here.
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

std::string FromWide(UINT codePage, const std::wstring& wide) {
  const int length = WideCharToMultiByte(codePage, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, wide.c_str(), -1, text.data(), length, nullptr, nullptr);
  text.resize(static_cast<size_t>(length - 1));
  return text;
}

std::string AnsiCodePageToUtf8(const char* text) {
  // Answered at once, because an empty wide text means failure below.
  if (!*text) return std::string();
  const std::wstring wide = ToWide(CP_ACP, text);
  return wide.empty() ? Windows1252ToUtf8(text) : FromWide(CP_UTF8, wide);
}

// Letters the code page has no code for become its default character ("?").
std::string Utf8ToAnsiCodePage(const char* text) {
  if (!*text) return std::string();
  const std::wstring wide = ToWide(CP_UTF8, text);
  return wide.empty() ? Utf8ToWindows1252(text) : FromWide(CP_ACP, wide);
}

}  // namespace

void InstallCodePageXmlText() {
  gAnsiToUtf8 = AnsiCodePageToUtf8;
  gUtf8ToAnsi = Utf8ToAnsiCodePage;
}
