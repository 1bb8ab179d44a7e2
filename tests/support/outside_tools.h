// Outside programs that read what the tests write (native build only): a command run through
// the shell with its output and exit code, and xmllint's verdict and XPath values.
#pragma once
#include <cstdio>
#include <string>

#if !defined(_WIN32)
#include <sys/wait.h>

inline int RunTool(const std::string& command, std::string* out) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char block[4096];
  size_t n;
  out->clear();
  while ((n = std::fread(block, 1, sizeof block, pipe)) > 0) out->append(block, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// xmllint's messages on the file; empty when it is well-formed.
inline std::string XmllintProblems(const std::string& path) {
  std::string out;
  const int code = RunTool("xmllint --noout '" + path + "'", &out);
  return code == 0 ? std::string() : "xmllint exit " + std::to_string(code) + ": " + out;
}

// The text of an XPath expression over the file, as xmllint gives it (UTF-8).
inline std::string XmllintValue(const std::string& path, const std::string& xpath) {
  std::string out;
  RunTool("xmllint --xpath 'string(" + xpath + ")' '" + path + "'", &out);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}
#endif
