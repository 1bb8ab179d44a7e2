// The private-profile rules of the INI document and its file limits.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "settings/ini_file.h"

namespace {

IniDocument Parse(const std::string& text) {
  IniDocument document;
  std::string error;
  EXPECT_TRUE(ParseIniText(text.data(), text.size(), &document, &error)) << error;
  return document;
}

std::string Read(const IniDocument& document, const char* section, const char* key,
                 size_t size = 2048) {
  char buffer[4096];
  if (!ReadIniValue(document, section, key, buffer, size)) return "<missing>";
  return buffer;
}

struct ReadCase {
  const char* Line;
  const char* Section;
  const char* Key;
  const char* Expected;
};

TEST(IniDocument, ReadsValuesAsThePrivateProfileFunctionsDo) {
  const ReadCase cases[] = {
      {"[S]\r\nk=value\r\n", "S", "k", "value"},
      {"[S]\r\nk=  padded value \t\r\n", "S", "k", "padded value"},
      {"[S]\r\nk=\"  quoted  \"\r\n", "S", "k", "  quoted  "},
      {"[S]\r\nk=\"\"inner\"\"\r\n", "S", "k", "\"inner\""},  // one pair only
      {"[S]\r\nk=\"open\r\n", "S", "k", "\"open"},
      {"[S]\r\nk=\r\n", "S", "k", "<missing>"},
      {"[S]\r\nk=\"\"\r\n", "S", "k", "<missing>"},
      {"[S]\r\nk   =  v\r\n", "S", "k", "v"},
      {"[SECTION]\nKEY=v\n", "section", "key", "v"},
      {"[s]\nk=a=b\n", "S", "K", "a=b"},
      {"[enablesoundcards ]\nchannels=1\n", "enablesoundcards ", "channels", "1"},
      {"[enablesoundcards]\nchannels=1\n", "enablesoundcards ", "channels", "<missing>"},
      {"[S]\nk=first\n[S]\nk=second\n", "S", "k", "first"},
      {"[Other]\nk=v\n", "S", "k", "<missing>"},
      {"; note\n[S]\n; k=commented\nk=v\n", "S", "k", "v"},
      {"[S]\nk=last line without end", "S", "k", "last line without end"},
  };
  for (const ReadCase& c : cases)
    EXPECT_EQ(Read(Parse(c.Line), c.Section, c.Key), c.Expected) << c.Line;
}

TEST(IniDocument, CutsValuesToTheBufferSizeMinusOne) {
  const IniDocument document = Parse("[S]\nk=\"abcdefgh\"\n");
  EXPECT_EQ(Read(document, "S", "k", 4), "abc");
  EXPECT_EQ(Read(document, "S", "k", 9), "abcdefgh");
}

TEST(IniDocument, WritesInPlaceAppendsNewKeysAndSectionsInWriteOrder) {
  IniDocument document = Parse("[Info]\r\ntype=X\r\n[Other]\r\nfilenumber0=5\r\n; keep me\r\n");
  WriteIniValue(document, "info", "TYPE", "TOLVANE");
  WriteIniValue(document, "Other", "new", "1");
  WriteIniValue(document, "Zeta", "z", "2");
  WriteIniValue(document, "Alpha", "a", "3");
  EXPECT_EQ(FormatIniText(document),
            "[Info]\r\ntype=TOLVANE\r\n[Other]\r\nfilenumber0=5\r\n; keep me\r\nnew=1\r\n"
            "[Zeta]\r\nz=2\r\n[Alpha]\r\na=3\r\n");
}

// What the private-profile functions read is read here too: a file saved by an editor with a
// byte-order mark, control characters inside values, a last line without its line end.
TEST(IniDocument, ReadsByteOrderMarksControlCharactersAndAnOpenLastLine) {
  const ReadCase cases[] = {
      {"\xEF\xBB\xBF[Info]\r\ntype=TOLVANE\r\n", "Info", "type", "TOLVANE"},
      {"\xEF\xBB\xBFk=v\r\n[S]\r\nk=w\r\n", "S", "k", "w"},
      {"[S]\r\nk=a\x01\x1b" "b\r\n", "S", "k", "a\x01\x1b" "b"},
      {"[S]\r\nj=\x7f\r\nk=v\x0c\r\n", "S", "k", "v\x0c"},
      {"[Info]\r\ntype=TOLVANE\r\n[S]\r\nk=cut", "S", "k", "cut"},
  };
  for (const ReadCase& c : cases)
    EXPECT_EQ(Read(Parse(c.Line), c.Section, c.Key), c.Expected) << c.Line;
  IniDocument document;
  std::string error;
  const char text[] = "[S]\nk=v\0\x01\x02\n[T]\nx=1\n";
  EXPECT_TRUE(ParseIniText(text, sizeof text - 1, &document, &error));
  EXPECT_EQ(Read(document, "T", "x"), "1");
}

class IniFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Folder() {
    auto folder = std::filesystem::temp_directory_path() /
                  ("ini_file_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(folder);
    return folder;
  }
  void TearDown() override { std::filesystem::remove_all(Folder()); }
};

TEST_F(IniFileTest, MissingFileIsAnEmptyDocument) {
  IniDocument document;
  std::string error;
  EXPECT_EQ(LoadIniFile((Folder() / "none.ini").string().c_str(), &document, &error),
            INI_FILE_MISSING);
  EXPECT_TRUE(document.Sections.empty());
}

TEST_F(IniFileTest, RefusesOnlyHugeFilesWithAReason) {
  const std::string binary = (Folder() / "binary.ini").string();
  {
    std::ofstream out(binary, std::ios::binary);
    out << "[Info]\r\ntype=TOLVANE\r\n" << std::string("\x7f\x45\x4c\x46\x02\x00\x00", 7);
  }
  const std::string huge = (Folder() / "huge.ini").string();
  {
    std::ofstream out(huge, std::ios::binary);
    const std::string line = "[Info]\r\ntype=TOLVANE\r\n" + std::string(1000, 'x') + "=1\r\n";
    for (size_t written = 0; written <= INI_FILE_SIZE_LIMIT; written += line.size()) out << line;
  }
  IniDocument document;
  std::string error;
  EXPECT_EQ(LoadIniFile(binary.c_str(), &document, &error), INI_FILE_OK) << error;
  EXPECT_EQ(Read(document, "Info", "type"), "TOLVANE");
  EXPECT_EQ(LoadIniFile(huge.c_str(), &document, &error), INI_FILE_REFUSED);
  EXPECT_NE(error.find(huge), std::string::npos) << error;
  EXPECT_TRUE(document.Sections.empty());
}

// The old file is replaced only by a complete new one: a save that cannot write everything
// (a full disk) fails with a reason and leaves the old file and no stray file behind.
TEST_F(IniFileTest, SaveReplacesTheFileWholeOrNotAtAll) {
  const std::string path = (Folder() / "TOLVANE.INI").string();
  const std::string old = "[Info]\r\ntype=TOLVANE\r\n[Configuration]\r\nname0=Old\r\n";
  { std::ofstream(path, std::ios::binary) << old; }
  IniDocument document = Parse(old);
  WriteIniValue(document, "Configuration", "name0", "New name of channel 1");
  WriteIniValue(document, "Configuration", "name5", "Pond");
  auto readBack = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  for (int64_t limit : {int64_t{0}, int64_t{10}, static_cast<int64_t>(old.size()) + 5}) {
    gIniFileSizeLimit = limit;
    std::string error;
    EXPECT_FALSE(SaveIniFile(path.c_str(), document, &error)) << limit;
    gIniFileSizeLimit = -1;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(readBack(), old) << limit;
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << limit;
  }
  std::string error;
  ASSERT_TRUE(SaveIniFile(path.c_str(), document, &error)) << error;
  EXPECT_EQ(readBack(), FormatIniText(document));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(IniFileTest, SavesAndLoadsWithCrLfLines) {
  const std::string path = (Folder() / "round.ini").string();
  IniDocument document;
  WriteIniValue(document, "enablesoundcards ", "channels", "1");
  std::string error;
  ASSERT_TRUE(SaveIniFile(path.c_str(), document, &error));
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "[enablesoundcards ]\r\nchannels=1\r\n");
  IniDocument loaded;
  EXPECT_EQ(LoadIniFile(path.c_str(), &loaded, &error), INI_FILE_OK);
  EXPECT_EQ(Read(loaded, "enablesoundcards ", "channels"), "1");
  EXPECT_FALSE(loaded.EndsInsideLine);
  EXPECT_FALSE(SaveIniFile((Folder() / "no" / "such" / "x.ini").string().c_str(), document, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
