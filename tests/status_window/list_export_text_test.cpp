// The text of a list export: TABs between cells, CR LF after each line, and the decimal
// separator only inside numbers, so that file names and paths keep their dots.
#include "common/list_export_text.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// A number may have blanks around it, a sign, an exponent or colons as in a time, but a point
// needs digits on both sides: "12." and ".5" give 0. A unit or a second point rules the cell out.
TEST(ListExportNumbers, WhatCountsAsANumber) {
  const struct {
    const char* cell;
    // Compared for equality, so a number must return exactly 1, not just something nonzero.
    int number;
  } cases[] = {
      {"12.5", 1},       {"-0.25", 1},      {"+3", 1},           {"42", 1},
      {" 7.0 ", 1},      {"1.5e-06", 1},    {"2E+3", 1},         {"00:01:02.8", 1},
      {"1:05", 1},       {"-20.0", 1},      {"status.txt", 0},   {"C:\\data\\bat.wav", 0},
      {"1.2.3", 0},      {"12.", 0},        {".5", 0},           {"1:", 0},
      {"12/16/26", 0},   {"16.12.26 00:46:15,123", 0},           {"", 0},
      {"-", 0},          {"1e", 0},         {"12.5 kHz", 0},     {"HDD, GPS", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNumberCell(c.cell), c.number) << '"' << c.cell << '"';
  EXPECT_EQ(IsNumberCell(nullptr), 0);
}

TEST(ListExportText, TabsBetweenCellsAndTheSeparatorOnlyInNumbers) {
  std::string text;
  for (const char* cell : {"item", "ch1.left", "2"}) AppendListExportCell(&text, cell, ',');
  EndListExportLine(&text);
  // The empty last cell still gets its TAB, so the line keeps three columns.
  for (const char* cell : {"recent duration:", "00:01:02.8", ""}) AppendListExportCell(&text, cell, ',');
  EndListExportLine(&text);
  for (const char* cell : {"path", "C:\\rec\\status.txt", "12.5"}) AppendListExportCell(&text, cell, ',');
  EndListExportLine(&text);
  // A lone empty cell adds no TAB, which leaves just CR LF.
  AppendListExportCell(&text, "", ',');
  EndListExportLine(&text);
  EXPECT_EQ(text,
            "item\tch1.left\t2\r\n"
            "recent duration:\t00:01:02,8\t\r\n"
            "path\tC:\\rec\\status.txt\t12,5\r\n"
            "\r\n");

  // With '.' as separator 12.5 stays as it is; a null cell counts as an empty one and keeps its
  // column.
  std::string point;
  AppendListExportCell(&point, "12.5", '.');
  AppendListExportCell(&point, nullptr, ',');
  EndListExportLine(&point);
  EXPECT_EQ(point, "12.5\t\r\n");
}

}  // namespace
