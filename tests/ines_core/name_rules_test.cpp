// Channel names as the names of the channels' folders below the base directory: which names
// can be one, and what the Configuration dialog is told about the first that can't; which
// prefixes can begin a file name.
#include <gtest/gtest.h>

#include <string>

#include "legacy/common/text_utils.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/defaults.h"
#include "legacy/settings/name_rules.h"

namespace {

// The refused cases show how reserved device names are matched: case is ignored and the part
// before the first dot counts, less its trailing blanks, so "Con.log" and "PRN .x" fail. That part
// has to match as a whole, which lets "Con Air", "COM10" and "auxiliary" through.
TEST(InesNameRules, WhichNamesCanBeAFolderOfTheirOwn) {
  const struct {
    // Held as std::string so that names can be built by length: 255 characters pass, 256 do not.
    std::string Name;
    bool Folder;
  } cases[] = {
      {"channel1", true},
      {"Site A..B", true},  // dots inside a name climb nowhere
      {"Grand Caf\xE9 \xFC", true},
      {"...and more", true},
      {" roost", true},
      {"Con Air", true},
      {"COM10", true},
      {"auxiliary", true},
      {std::string(255, 'n'), true},
      {"", false},
      {".", false},
      {"..", false},
      {"...", false},
      {". .", false},
      {"   ", false},
      {"Roost\\Bats", false},
      {"..\\escape", false},
      {"Roost/Bats", false},
      {"C:Bats", false},
      {"why?", false},
      {"all*", false},
      {"\"quoted\"", false},
      {"<in>", false},
      {"a|b", false},
      {"tab\there", false},
      {"AUX", false},
      {"nul", false},
      {"Con.log", false},
      {"PRN .x", false},
      {"com3", false},
      {"LPT9", false},
      {std::string(256, 'n'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsChannelFolderName(c.Name.c_str()), c.Folder) << "\"" << c.Name << "\"";
}

TEST(InesNameRules, TheDialogIsToldTheFirstChannelWhoseNameCantBeAFolder) {
  // The defaults go in first, so the channels not renamed below keep legal names. Of the renamed
  // ones index 2 is legal, 5 and 7 are not, and the lowest refused index has to come back.
  ApplyConfigurationDefaultsTo(&gEditConfig, "C:\\Docs\\");
  EXPECT_EQ(FindRefusedChannelName(gEditConfig), -1) << "the default names";
  CopyText(gEditConfig.Name[2], sizeof gEditConfig.Name[2], "Site A..B");
  CopyText(gEditConfig.Name[5], sizeof gEditConfig.Name[5], "Roost\\Bats");
  CopyText(gEditConfig.Name[7], sizeof gEditConfig.Name[7], "..");
  ASSERT_EQ(FindRefusedChannelName(gEditConfig), 5);
  const std::string text = ChannelNameRefusedText(5, gEditConfig.Name[5]);
  EXPECT_NE(text.find("\"Roost\\Bats\" of channel 6"), std::string::npos) << text;
}

TEST(InesNameRules, WhichPrefixesCanBeginAFileName) {
  const struct {
    // The literal with \xE4 is split in two because a hex escape would otherwise take the
    // following "c" as another digit.
    const char* Prefix;
    bool Taken;
  } cases[] = {
      {"T", true},     {"", true},         {"Site 4 (reed)_", true}, {"N\xE4" "chte..", true}, {"CON", true},
      {"sub\\", false}, {"../", false},     {"D:", false},            {"why?", false},        {"a|b", false},
      {"\"", false},   {"tab\t", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsFileNamePrefix(c.Prefix), c.Taken) << "\"" << c.Prefix << "\"";
}

}  // namespace
