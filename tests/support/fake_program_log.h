// What a copy of tools/fake_program logged beside itself ("<program>.log"): one entry per
// line, the command line of each start and the lines its environment asked for.
#pragma once
#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> ReadFakeProgramLog(const std::string& program) {
  std::vector<std::string> lines;
  std::ifstream file(program + ".log", std::ios::binary);
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}
