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
      // The blanks around a section name don't count: Windows' writer drops them.
      {"[enablesoundcards]\nchannels=1\n", "enablesoundcards ", "channels", "1"},
      {"[ \tS  ]\nk=v\n", "S", "k", "v"},
      {"[S]\nk=v\n", " S ", " k", "v"},
      {"[S]\nk=first\n[S]\nk=second\n", "S", "k", "first"},
      {"[S]\nj=1\n[s ]\nk=second copy\n", "S", "k", "second copy"},
      {"[S]\nk=\n[S]\nk=second\n", "S", "k", "<missing>"},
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

// Copies of a section whose names differ only in case and surrounding blanks (Windows' writer
// drops the blank that the saver writes) become one: the first, in its place, under the name
// as written; of a key held twice the first copy's value stays, as the reader gives it.
TEST(IniDocument, WritingMergesTheCopiesOfASectionUnderTheNameAsWritten) {
  const struct {
    const char* Text;
    const char* Section;  // written, or null for MergeDuplicateSections alone
    const char* Expected;
  } cases[] = {
      {"[enablesoundcards]\r\nchannels=1\r\n[Other]\r\nx=1\r\n[enablesoundcards ]\r\nchannels=0\r\n"
       "extra=2\r\n[ENABLESOUNDCARDS]\r\nchannels=0\r\n",
       "enablesoundcards ",
       "[enablesoundcards ]\r\nchannels=5\r\nextra=2\r\n[Other]\r\nx=1\r\n"},
      {"[enablesoundcards ]\r\nchannels=1\r\n", "enablesoundcards ",
       "[enablesoundcards ]\r\nchannels=5\r\n"},
      {"[A]\r\na=1\r\n[B]\r\nb=1\r\n[a ]\r\na=2\r\nc=3\r\n; note\r\n[b]\r\n", nullptr,
       "[A]\r\na=1\r\nc=3\r\n; note\r\n[B]\r\nb=1\r\n"},
      // Lines before any section and nameless sections are left alone.
      {"top=1\r\n[]\r\nx=1\r\n[ ]\r\ny=2\r\n", nullptr, "top=1\r\n[]\r\nx=1\r\n[ ]\r\ny=2\r\n"},
  };
  for (const auto& c : cases) {
    IniDocument document = Parse(c.Text);
    const std::string before = c.Section ? Read(document, c.Section, "extra") : "";
    if (c.Section)
      WriteIniValue(document, c.Section, "channels", "5");
    else
      MergeDuplicateSections(document);
    EXPECT_EQ(FormatIniText(document), c.Expected) << c.Text;
    if (c.Section) EXPECT_EQ(Read(document, c.Section, "extra"), before) << c.Text;
  }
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

// A key written at once changes that key only: the rest of the file, section names with their
// blanks included, stays as it was. A file that is not read is not replaced.
TEST_F(IniFileTest, WritesOneKeyIntoTheFileAndKeepsTheRest) {
  // Non-ASCII names as UTF-8 and as the Windows ANSI code page gives them, also its letters
  // and dashes that Latin-1 lacks ("\x96" is an en dash, "\x8A" an S with caron).
  for (const char* name : {"Nächte 2026.ini", "Gro\xDF Caf\xE9 \x96 \x8A" "umava.ini"}) {
    const std::string path = Folder().string() + "/" + name;
    SCOPED_TRACE(path);
    auto readBack = [&] {
      std::ifstream in(path, std::ios::binary);
      return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string saved =
        "[Info]\r\ntype=TOLVANE\r\n[Configuration]\r\nbAutoStart=0\r\nname0=Grand Café ü\r\n"
        "[enablesoundcards ]\r\nchannels=1\r\n[WLZHIgnoreGetOverlappedError ]\r\nenable=1\r\n";
    { std::ofstream(path, std::ios::binary) << saved; }
    std::string error;
    ASSERT_TRUE(WriteIniFileValue(path.c_str(), "Configuration", "bAutoStart", "1", &error)) << error;
    ASSERT_TRUE(WriteIniFileValue(path.c_str(), "FileNameMode", "subfoldernumber", "7"));
    std::string expected = saved;
    expected.replace(expected.find("bAutoStart=0"), 12, "bAutoStart=1");
    EXPECT_EQ(readBack(), expected + "[FileNameMode]\r\nsubfoldernumber=7\r\n");
    EXPECT_FALSE(std::ifstream(path + ".tmp").good());

    {
      std::ofstream out(path, std::ios::binary);
      const std::string line = "[Info]\r\ntype=TOLVANE\r\n" + std::string(1000, 'x') + "=1\r\n";
      for (size_t written = 0; written <= INI_FILE_SIZE_LIMIT; written += line.size()) out << line;
    }
    const std::string huge = readBack();
    EXPECT_FALSE(WriteIniFileValue(path.c_str(), "Configuration", "bAutoStart", "0", &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(readBack(), huge);
  }

  const std::string created = (Folder() / "new.ini").string();
  ASSERT_TRUE(WriteIniFileValue(created.c_str(), "Configuration", "usvxpos", "20"));
  std::ifstream in(created, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            "[Configuration]\r\nusvxpos=20\r\n");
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
