/*
 * Derives the summary cells of one call log row from its class counts, working on titles and texts
 * alone. The columns behind "?" are taken as classes, and the largest of them becomes "maxclass".
 * With batRules, fixed species rules may then replace that choice, and noise and test rows end
 * early. For the remaining rows groups are ranked first, then species, and only then do group
 * names fill species cells left empty. Later steps overwrite earlier ones, so their order decides
 * the result.
 */
#include "analysis/call_log_summary.h"

#include <cstdlib>
#include <cstring>

namespace {

// Shorter class titles, such as Pip and Nyc, are kept out of the species ranking.
constexpr int MIN_SPECIES_TITLE = 4;
constexpr int SPECIES_SHOWN = 3;
// With 10 calls in the first group, a second group of 2 is shown and one of 1 is not.
constexpr double SECOND_GROUP_SHARE = 0.15;
// The share must be exceeded: 9 "?" out of 10 calls are not noise, 10 out of 11 are.
constexpr float NOISE_SHARE = 0.9f;

class Row {
 public:
  Row(const std::vector<std::string>& titles, std::vector<std::string>& texts) : titles_(titles), texts_(texts) {
    // After this, any column that Find returns is also a valid index into texts_. Row holds
    // references, so both vectors must outlive it.
    if (texts_.size() < titles_.size()) texts_.resize(titles_.size());
  }

  // The first column with the title, from column 1 on; -1 when there is none.
  int Find(const char* title) const {
    for (size_t i = 1; i < titles_.size(); ++i)
      if (titles_[i] == title) return static_cast<int>(i);
    return -1;
  }
  bool Has(const char* title) const { return Find(title) >= 0; }

  int CountAt(int column) const {
    // A missing column counts as 0, which lets the rules ask for any species without checking that
    // the list has it.
    if (column < 0) return 0;
    const char* text = texts_[column].c_str();
    return static_cast<int>(std::strtol(text, nullptr, 10));
  }
  int Count(const char* title) const { return CountAt(Find(title)); }

  void Set(const char* title, const std::string& text) {
    const int column = Find(title);
    if (column >= 0) texts_[column] = text;
  }
  void SetCount(const char* title, int count) { Set(title, std::to_string(count)); }
  std::string Text(const char* title) const {
    const int column = Find(title);
    return column >= 0 ? texts_[column] : std::string();
  }

  int Size() const { return static_cast<int>(titles_.size()); }
  const std::string& Title(int column) const { return titles_[column]; }

 private:
  const std::vector<std::string>& titles_;
  std::vector<std::string>& texts_;
};

void SetMaxClass(Row& row, int firstClass) {
  int best = -1;
  int bestCount = 0;
  for (int column = firstClass; column < row.Size(); ++column) {
    const int count = row.CountAt(column);
    // On equal counts the leftmost class stays. When all are 0, "maxclass" keeps its earlier text.
    if (best < 0 || count > bestCount) {
      best = column;
      bestCount = count;
    }
  }
  if (best >= 0 && bestCount > 0) row.Set("maxclass", row.Title(best));
}

void ApplySpeciesGroupRules(Row& row) {
  if (row.Count("Enil") > 2 && row.Count("Nycmi") == 0) row.Set("maxclass", "Enil");
  const int pnat = row.Count("Pnat");
  const int ppPn = row.Count("PpPn");
  const int ppPp = row.Count("PpPp");
  // The division drops the remainder, so this asks for at least three times as many: 8 to 3 gives
  // 2 and fails, 9 to 3 passes. A later rule that holds overwrites the result of an earlier one.
  if (ppPn > 0 && pnat / ppPn >= 3) row.Set("maxclass", "Pnat");
  int ppip = row.Count("Ppip");
  if (ppip > 0) {
    int pnDivisor = ppPn;
    int ppDivisor = ppPp;
    if (pnDivisor == 0) {
      pnDivisor = 1;
      ppip = 3;
    }
    if (ppDivisor == 0) {
      ppDivisor = 1;
      ppip = 3;
    }
    if (ppip / pnDivisor >= 3 && ppip / ppDivisor >= 3) row.Set("maxclass", "Ppip");
  }
  if (ppPp > 0 && row.Count("Ppyg") / ppPp >= 3) row.Set("maxclass", "Ppyg");
}

const char* GroupName(const char* name) {
  if (std::strcmp(name, "Pip") == 0) return "Pipistrelloid";
  if (std::strcmp(name, "Nyc") == 0) return "Nyctaloid";
  return name;
}

void SetProBatGroups(Row& row) {
  ClassCount groups[] = {{"Pip", row.Count("Pip")}, {"Nyc", row.Count("Nyc")}, {"Pnat", row.Count("Pnat")}};
  SortClassCounts(groups, 3);
  if (groups[0].Count > 0) {
    row.Set("ProBat 1", GroupName(groups[0].Name));
    row.SetCount("# ProBat 1", groups[0].Count);
  }
  // The test for a positive count is needed because 0 would pass the share test when the first
  // group is 0 as well.
  if (groups[1].Count > 0 && groups[1].Count >= SECOND_GROUP_SHARE * groups[0].Count) {
    row.Set("ProBat 2", GroupName(groups[1].Name));
    row.SetCount("# ProBat 2", groups[1].Count);
  }
}

// Only columns with a count can reach the species cells; leaving the others out keeps the
// order that the sort gives the counted ones. When the table is full, a larger count takes
// the place of the last of the smallest, so the largest counts are always ranked.
void SetSpecies(Row& row, int firstClass) {
  ClassCount species[SPECIES_TABLE_SIZE];
  int entries = 0;
  for (int column = firstClass; column < row.Size(); ++column) {
    const std::string& title = row.Title(column);
    // "Test" is long enough to pass as a species, so it is excluded by name.
    if (title.size() < MIN_SPECIES_TITLE || title == "Test") continue;
    const int count = row.CountAt(column);
    if (count <= 0) continue;
    if (entries < SPECIES_TABLE_SIZE) {
      // The entry points into the title's own text, which stays valid because the titles are not
      // changed during the summary.
      species[entries++] = ClassCount{title.c_str(), count};
      continue;
    }
    int smallest = 0;
    for (int i = 1; i < entries; ++i)
      if (species[i].Count <= species[smallest].Count) smallest = i;
    if (count > species[smallest].Count) species[smallest] = ClassCount{title.c_str(), count};
  }
  SortClassCounts(species, entries);
  static const char* const NAMES[SPECIES_SHOWN][2] = {
      {"species 1", "# species 1"}, {"species 2", "# species 2"}, {"species 3", "# species 3"}};
  for (int i = 0; i < entries && i < SPECIES_SHOWN; ++i) {
    row.Set(NAMES[i][0], species[i].Name);
    row.SetCount(NAMES[i][1], species[i].Count);
  }
}

// Pipistrelloid and Nyctaloid groups stand for a species when no species was counted.
void FillSpeciesFromGroup(Row& row, const char* species, const char* speciesCount, const char* group,
                          const char* groupCount) {
  // A species that was counted has precedence, so SetSpecies must have run before.
  if (!row.Text(species).empty()) return;
  const std::string name = row.Text(group);
  const char* shortName = name == "Pipistrelloid" ? "Pip" : name == "Nyctaloid" ? "Nyc" : nullptr;
  if (!shortName) return;
  row.SetCount(speciesCount, row.Count(groupCount));
  row.Set(species, shortName);
}

}  // namespace

// Equal counts can change places: Pip 2, Nyc 2, Pnat 5 becomes Pnat, Nyc, Pip, because Pip is
// swapped to the end. A stable sort would put Pip second and so change which group is shown.
void SortClassCounts(ClassCount* entries, int count) {
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (entries[j].Count > entries[i].Count) {
        const ClassCount kept = entries[i];
        entries[i] = entries[j];
        entries[j] = kept;
      }
}

void SummarizeCallLogCells(const std::vector<std::string>& titles, std::vector<std::string>& texts,
                           bool batRules) {
  Row row(titles, texts);
  const int unknown = row.Find("?");
  // Without a "?" column no column counts as a class, and the loops over classes do nothing.
  const int firstClass = unknown >= 0 ? unknown + 1 : row.Size();
  SetMaxClass(row, firstClass);
  if (!batRules) return;

  const int n = row.Count("n");
  const int q = row.Count("?");
  if (row.Has("bat activity")) row.Set("bat activity", n == q ? "noise" : n >= 1 ? "bat" : "");
  ApplySpeciesGroupRules(row);

  // Testing n first avoids a division by zero. This comes before the "Test" check, so a row that
  // is nearly all "?" stays noise even with a test call. The early return leaves the group and
  // species cells as they were.
  if (n == 0 || static_cast<float>(q) / static_cast<float>(n) > NOISE_SHARE) {
    row.Set("maxclass", "?");
    row.Set("bat activity", "noise");
    return;
  }
  if (row.Has("Test") && row.Count("Test") >= 1) {
    row.Set("maxclass", "Test");
    row.Set("bat activity", "test");
    return;
  }
  SetProBatGroups(row);
  SetSpecies(row, firstClass);
  FillSpeciesFromGroup(row, "species 1", "# species 1", "ProBat 1", "# ProBat 1");
  FillSpeciesFromGroup(row, "species 2", "# species 2", "ProBat 2", "# ProBat 2");
  // Pnat replaces the wider group even with fewer calls: Pipistrelloid 10 and Pnat 4 end as Pnat 4
  // alone. The count is copied before its source cell is cleared.
  if (row.Text("ProBat 1") == "Pipistrelloid" && row.Text("ProBat 2") == "Pnat") {
    row.Set("ProBat 1", "Pnat");
    row.Set("# ProBat 1", row.Text("# ProBat 2"));
    row.Set("ProBat 2", "");
    row.Set("# ProBat 2", "");
  }
}
