// The summary of a call log row: the most frequent class and, with the rules for European
// bats, the bat activity, the ProBat groups and the three leading species. Works on the
// row's column titles and cell texts; counts are decimal integers, an empty cell is 0.
#pragma once
#include <string>
#include <vector>

// A class name and its count; the name points at text owned by the caller.
struct ClassCount {
  const char* Name;
  int Count;
};

// Largest count first. An exchange sort that swaps a pair only when the later count is
// strictly larger, so the order of equal counts is the one this sort gives.
void SortClassCounts(ClassCount* entries, int count);

// Entries of the species ranking. Beyond this many counted species columns only the
// largest counts are ranked; names are not copied, so long titles are written whole.
constexpr int SPECIES_TABLE_SIZE = 15;

// Fills the summary cells of one row: texts[i] is the cell under titles[i] (missing cells
// count as empty). With batRules the bat activity, group and species cells are filled too.
// Only columns that exist are written.
void SummarizeCallLogCells(const std::vector<std::string>& titles, std::vector<std::string>& texts,
                           bool batRules);
