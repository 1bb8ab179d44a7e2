// Parsing of the DDE server's execute texts and pokes, the play status reply, the service
// name, the action queue, and the split of the client's command texts.
#include "common/dde_command_text.h"
#include "ui/dde_requests.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// Feeds plain strings to the parsers, with no DDE conversation open, and compares the DdeAction or
// field set they fill in with a table row. The returned bool and the action's kind are separate
// results: an unknown execute word returns true with DDE_ACTION_NONE, while a playsub with a
// negative or non-finite number returns false. The remaining tests cover the steps around parsing:
// copying raw bytes into a bounded text, formatting replies and names, and queueing actions in
// order. The tests share no state, so they can run in any order.
struct ExecuteCase {
  const char* Text;
  bool Acknowledged;
  DdeActionKind Kind;
  int Number;
  int State;
  const char* Argument;
};

// Every row is acknowledged, even where nothing is to be done. Trigger numbers show three
// outcomes: a missing, unreadable, zero or negative number gives 0, the numbers 1 to 8 are kept,
// and anything above 8 turns the whole action into DDE_ACTION_NONE. The twenty-digit values pin
// the same rule where the number does not fit an int: the positive one does nothing, the negative
// one still triggers with 0.
const ExecuteCase EXECUTE_CASES[] = {
    {"exit", true, DDE_ACTION_EXIT, 0, 0, ""},
    {"config C:\\cfg\\my bats.ini", true, DDE_ACTION_LOAD_CONFIG, 0, 0, "C:\\cfg\\my bats.ini"},
    {"config", true, DDE_ACTION_LOAD_CONFIG, 0, 0, ""},  // the type check finds no file
    {"start", true, DDE_ACTION_START, 0, 0, ""},
    {"stop", true, DDE_ACTION_STOP, 1, 0, ""},  // clears the watchdog's restart
    {"button1 on", true, DDE_ACTION_BUTTON, 1, 1, ""},
    {"button2 off", true, DDE_ACTION_BUTTON, 2, 0, ""},
    {"button3    on", true, DDE_ACTION_BUTTON, 3, 1, ""},  // further blanks skipped
    {"button2 ON", true, DDE_ACTION_NONE, 0, 0, ""},       // case-sensitive: does nothing
    {"button2", true, DDE_ACTION_NONE, 0, 0, ""},
    {"button2 on ", true, DDE_ACTION_NONE, 0, 0, ""},
    {"button4 on", true, DDE_ACTION_NONE, 0, 0, ""},
    {"trigger", true, DDE_ACTION_TRIGGER, 0, 0, ""},
    {"trigger 0", true, DDE_ACTION_TRIGGER, 0, 0, ""},
    {"trigger -1", true, DDE_ACTION_TRIGGER, 0, 0, ""},
    {"trigger x", true, DDE_ACTION_TRIGGER, 0, 0, ""},
    {"trigger 1", true, DDE_ACTION_TRIGGER, 1, 0, ""},
    {"trigger 3", true, DDE_ACTION_TRIGGER, 3, 0, ""},
    {"trigger 8", true, DDE_ACTION_TRIGGER, 8, 0, ""},
    {"trigger 9", true, DDE_ACTION_NONE, 0, 0, ""},
    {"trigger 12", true, DDE_ACTION_NONE, 0, 0, ""},
    {"trigger 99999999999999999999", true, DDE_ACTION_NONE, 0, 0, ""},
    {"trigger -99999999999999999999", true, DDE_ACTION_TRIGGER, 0, 0, ""},
    {"split", true, DDE_ACTION_SPLIT, 0, 0, ""},
    {"play C:\\a b\\c.wav", true, DDE_ACTION_PLAY, 0, 0, "C:\\a b\\c.wav"},
    {"play", true, DDE_ACTION_PLAY, 0, 0, ""},  // the playback refuses the empty path
    {"play   ", true, DDE_ACTION_PLAY, 0, 0, ""},
    {"play_stop", true, DDE_ACTION_PLAY_STOP, 0, 0, ""},
    {"play_pause on", true, DDE_ACTION_PLAY_PAUSE, 0, 1, ""},
    {"play_pause off", true, DDE_ACTION_PLAY_PAUSE, 0, 0, ""},
    {"play_pause maybe", true, DDE_ACTION_NONE, 0, 0, ""},
    {"play_mute on", true, DDE_ACTION_PLAY_MUTE, 0, 1, ""},
    {"play_mute off", true, DDE_ACTION_PLAY_MUTE, 0, 0, ""},
    {"playlist_start", true, DDE_ACTION_PLAYLIST_START, 0, 0, ""},
    {"playlist_stop", true, DDE_ACTION_PLAYLIST_STOP, 0, 0, ""},
    {"playlist_next", true, DDE_ACTION_PLAYLIST_NEXT, 0, 0, ""},
    {"comment bat at the feeder", true, DDE_ACTION_COMMENT, 0, 0, "bat at the feeder"},
    {"comment", true, DDE_ACTION_COMMENT, 0, 0, ""},  // an empty comment line
    {"wavfilefolder C:\\bats & more", true, DDE_ACTION_WAV_FOLDER, 0, 0, "C:\\bats & more"},
    {"wavfilefolder", true, DDE_ACTION_WAV_FOLDER, 0, 0, ""},  // the slot's folder is kept
    {"alarm_actions", true, DDE_ACTION_ALARM_ACTIONS, 0, 0, ""},
    // Unknown words are acknowledged and do nothing; words compare case-sensitively.
    {"Start", true, DDE_ACTION_NONE, 0, 0, ""},
    {"STOP", true, DDE_ACTION_NONE, 0, 0, ""},
    {"starts", true, DDE_ACTION_NONE, 0, 0, ""},
    {"", true, DDE_ACTION_NONE, 0, 0, ""},
    {" start", true, DDE_ACTION_NONE, 0, 0, ""},  // a leading blank leaves an empty word
    {"start\r\n", true, DDE_ACTION_NONE, 0, 0, ""},
    {"averyveryveryverylongwordthatmatchesnothingatall x", true, DDE_ACTION_NONE, 0, 0, ""},
};

TEST(DdeExecute, WordsAndArguments) {
  for (const ExecuteCase& c : EXECUTE_CASES) {
    SCOPED_TRACE(std::string("\"") + c.Text + "\"");
    DdeAction action;
    // The pattern makes a field the parser leaves unset show up as 0x55555555 or a run of 'U',
    // instead of passing by chance as 0 or an empty text.
    std::memset(&action, 0x55, sizeof action);
    EXPECT_EQ(ParseDdeExecute(c.Text, &action), c.Acknowledged);
    EXPECT_EQ(action.Kind, c.Kind);
    // For a word that does nothing only the kind counts, so the other fields may hold anything.
    if (!c.Acknowledged || c.Kind == DDE_ACTION_NONE) continue;
    EXPECT_EQ(action.Number, c.Number);
    EXPECT_EQ(action.State, c.State);
    // Also compared for words that take no argument: "start" must leave an empty, terminated text,
    // not the fill pattern.
    EXPECT_STREQ(action.Text, c.Argument);
  }
}

struct SectionCase {
  const char* Text;
  bool Acknowledged;
  double From;
  double To;
  const char* Path;
};

TEST(DdeExecute, PlaySection) {
  // One blank ends each number field. In "playsub 1  2 x.wav" the first blank ends the 1, the
  // second is met at once and leaves the end field empty, so To is 0 and the path becomes "2
  // x.wav". The end is not checked against the start: 1 and 0 are accepted together. 1e400
  // overflows a double to infinity and is refused like "inf".
  const SectionCase cases[] = {
      {"playsub 1.5 3 C:\\rec\\bat call.wav", true, 1.5, 3, "C:\\rec\\bat call.wav"},
      {"playsub 1.5 3    C:\\x.wav", true, 1.5, 3, "C:\\x.wav"},
      {"playsub x 2 C:\\x.wav", true, 0, 2, "C:\\x.wav"},   // a missing number reads as 0
      {"playsub   1 2 C:\\x.wav", true, 1, 2, "C:\\x.wav"},  // blanks before from skipped
      {"playsub 1 x C:\\x.wav", true, 1, 0, "C:\\x.wav"},
      {"playsub 0.25 0 a.wav", true, 0.25, 0, "a.wav"},
      // A missing path stays empty and missing numbers read as 0: acknowledged, and the
      // playback then refuses the empty path.
      {"playsub 1 2", true, 1, 2, ""},
      {"playsub 1.5 2 ", true, 1.5, 2, ""},
      {"playsub 1", true, 1, 0, ""},
      {"playsub", true, 0, 0, ""},
      {"playsub 1  2 x.wav", true, 1, 0, "2 x.wav"},         // the second field ends at once
      {"playsub -1 2 a.wav", false, 0, 0, ""},              // before the start of the file
      {"playsub nan 2 a.wav", false, 0, 0, ""},
      {"playsub 1 inf a.wav", false, 0, 0, ""},
      {"playsub 1e400 2 a.wav", false, 0, 0, ""},
  };
  for (const SectionCase& c : cases) {
    SCOPED_TRACE(c.Text);
    DdeAction action;
    // The action is not initialised here, so a wrong result stops the test before its fields are
    // read.
    ASSERT_EQ(ParseDdeExecute(c.Text, &action), c.Acknowledged);
    if (!c.Acknowledged) continue;
    // A section has no kind of its own; only From and To tell it from a plain "play".
    EXPECT_EQ(action.Kind, DDE_ACTION_PLAY);
    EXPECT_DOUBLE_EQ(action.From, c.From);
    EXPECT_DOUBLE_EQ(action.To, c.To);
    EXPECT_STREQ(action.Text, c.Path);
  }
  // "play" plays the whole file.
  DdeAction action;
  // The execute table does not compare From and To, so this is where a plain "play" is shown to
  // set both to 0.
  ASSERT_TRUE(ParseDdeExecute("play a.wav", &action));
  EXPECT_EQ(action.From, 0);
  EXPECT_EQ(action.To, 0);
}

TEST(DdePoke, Items) {
  struct Case {
    int Item;
    const char* Data;
    bool Acknowledged;
    DdeActionKind Kind;
    int Number;
    int State;
  };
  // Item is the index into DDE_POKE_ITEMS. Indexes 0 to 7 are known; 8 and -1 lie just outside and
  // are refused whatever the data.
  const Case cases[] = {
      {0, "C:\\rec\\a.wav", true, DDE_ACTION_HANDSHAKE, 0, 0},
      // The handshake adds 1 to the file number of every channel whose recording has that
      // path; an empty path would match every channel that has not recorded yet and advance
      // its number without a recording, so it alone is refused.
      {0, "", false, DDE_ACTION_NONE, 0, 0},
      {1, "C:\\a.wav", true, DDE_ACTION_PLAY, 0, 0},
      {1, "", true, DDE_ACTION_PLAY, 0, 0},  // the playback refuses the empty path
      {2, "C:\\c.ini", true, DDE_ACTION_LOAD_CONFIG, 0, 0},
      {2, "", true, DDE_ACTION_LOAD_CONFIG, 0, 0},
      {3, "anything", true, DDE_ACTION_START, 0, 0},
      {3, "", true, DDE_ACTION_START, 0, 0},
      {4, "x", true, DDE_ACTION_STOP, 0, 0},  // the poke leaves the watchdog alone
      {5, "on", true, DDE_ACTION_BUTTON, 1, 1},
      {6, "off", true, DDE_ACTION_BUTTON, 2, 0},
      {7, "on", true, DDE_ACTION_BUTTON, 3, 1},
      {7, "yes", true, DDE_ACTION_NONE, 0, 0},
      {8, "x", false, DDE_ACTION_NONE, 0, 0},
      {-1, "x", false, DDE_ACTION_NONE, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Item) + " \"" + c.Data + "\"");
    DdeAction action;
    EXPECT_EQ(ParseDdePoke(c.Item, c.Data, &action), c.Acknowledged);
    // Compared for refused pokes too, so the parser has to write DDE_ACTION_NONE before it returns
    // false.
    EXPECT_EQ(action.Kind, c.Kind);
    // Items 5 to 7 stand for buttons 1 to 3: item 6 with "off" gives Number 2 and State 0.
    if (c.Kind == DDE_ACTION_BUTTON) {
      EXPECT_EQ(action.Number, c.Number);
      EXPECT_EQ(action.State, c.State);
    }
    if (c.Kind == DDE_ACTION_PLAY) {
      EXPECT_EQ(action.To, 0);
    }
  }
  // Ties the indexes used above to the item names at both ends of the range; reordering the names
  // would change what each poke does.
  EXPECT_STREQ(DDE_POKE_ITEMS[0], "handshake");
  EXPECT_STREQ(DDE_POKE_ITEMS[7], "button3");
}

TEST(DdeText, CutTo2047AndAtTheFirstNul) {
  std::string longText(5000, 'p');
  char text[DDE_TEXT_SIZE];
  CopyDdeText(text, longText.data(), longText.size());
  EXPECT_EQ(std::strlen(text), 2047u);
  // The size passed is 8, counting the inner and the closing NUL, so the copy has to stop at the
  // inner one by itself.
  const char withNul[] = "abc\0def";
  CopyDdeText(text, withNul, sizeof withNul);
  EXPECT_STREQ(text, "abc");
  CopyDdeText(text, "abcdef", 3);  // data without a NUL
  EXPECT_STREQ(text, "abc");

  // A 2047-character argument survives whole behind the word.
  std::string command = "comment " + std::string(2047 - 8, 'c');
  DdeAction action;
  ASSERT_TRUE(ParseDdeExecute(command.c_str(), &action));
  // "comment " takes 8 of the 2047 characters, which leaves 2039 for the argument.
  EXPECT_EQ(std::strlen(action.Text), 2047u - 8);
}

TEST(DdeText, PlayStatusAndServiceName) {
  char text[DDE_TEXT_SIZE + 16];
  // The result is the length without the NUL: 8 for "playing " plus 10 for the path.
  EXPECT_EQ(FormatPlayStatus(text, sizeof text, 1, "C:\\a b.wav"), 18);
  EXPECT_STREQ(text, "playing C:\\a b.wav");
  EXPECT_EQ(FormatPlayStatus(text, sizeof text, 0, "C:\\a b.wav"), 11);
  EXPECT_STREQ(text, "not playing");
  std::string longPath(2047, 'x');
  // 8 + 2047 characters need 2056 bytes with the NUL, which is why the buffer is larger than
  // DDE_TEXT_SIZE.
  EXPECT_EQ(FormatPlayStatus(text, sizeof text, 1, longPath.c_str()), 2055);
  char small[12];
  // The whole text would have 16 characters. The result is the 11 that fit beside the NUL, not the
  // wanted length that snprintf would return.
  EXPECT_EQ(FormatPlayStatus(small, sizeof small, 1, "C:\\a.wav"), 11);  // cut, never past the end

  char name[DDE_NAME_SIZE];
  // Instances 0 and 1 share the bare name; the number is appended from 2 on.
  const std::pair<int, const char*> names[] = {{1, "TOLVANE"}, {0, "TOLVANE"}, {2, "TOLVANE2"}, {12, "TOLVANE12"}};
  for (const auto& [instance, expected] : names) {
    FormatDdeServiceName(name, sizeof name, instance);
    EXPECT_STREQ(name, expected) << instance;
  }
}

TEST(DdeQueue, KeepsOrderAndRefusesWhenFull) {
  // Being static, the queue starts zeroed, and that state has to count as empty: no set-up call
  // precedes the first push.
  static DdeActionQueue queue;
  DdeAction action{};
  for (int round = 0; round < 3; ++round) {  // wraps around the ring
    for (int i = 0; i < DDE_QUEUE_CAPACITY; ++i) {
      // The number tells round and position, so the third push of the last round is 202. The same
      // variable is reused for each push, so the queue has to keep copies.
      action.Number = round * 100 + i;
      ASSERT_TRUE(PushDdeAction(&queue, action));
    }
    // Were the refused action stored over a waiting one, this -1 would turn up among the numbers
    // popped below.
    action.Number = -1;
    EXPECT_FALSE(PushDdeAction(&queue, action));
    DdeAction out;
    for (int i = 0; i < DDE_QUEUE_CAPACITY / 2; ++i) {
      ASSERT_TRUE(PopDdeAction(&queue, &out));
      EXPECT_EQ(out.Number, round * 100 + i);
    }
    for (int i = DDE_QUEUE_CAPACITY / 2; i < DDE_QUEUE_CAPACITY; ++i) {
      ASSERT_TRUE(PopDdeAction(&queue, &out));
      EXPECT_EQ(out.Number, round * 100 + i);
    }
    EXPECT_FALSE(PopDdeAction(&queue, &out));
    // A full fill and drain moves both ends by DDE_QUEUE_CAPACITY, which in a ring of just that
    // many slots leads back to the same place. One more push and pop moves the start on by one, so
    // the next round runs across the end.
    PushDdeAction(&queue, action);  // shift the start of the next round
    PopDdeAction(&queue, &out);
  }
}

TEST(DdeCommandText, SplitsTrimsAndCutsFields) {
  struct Case {
    const char* Text;
    const char* Service;
    const char* Topic;
    const char* Item;
    const char* Data;
  };
  // Blanks are trimmed around a field but kept inside it, as in "x y", and an inner tab stays as
  // well.
  const Case cases[] = {
      {"Quibra;main;openfile;C:\\a b.wav", "Quibra", "main", "openfile", "C:\\a b.wav"},
      {"  Quibra ; main ;  openfile ;  x y  ", "Quibra", "main", "openfile", "x y"},
      {"Quibra;main;openfile;", "Quibra", "main", "openfile", ""},
      {"Quibra;main", "Quibra", "main", "", ""},
      {"Quibra;main;   ;go", "Quibra", "main", "", "go"},
      {";;;", "", "", "", ""},
      {"", "", "", "", ""},
      {"a;b;c;d;e;f", "a", "b", "c", "d"},  // fields behind the fourth are ignored
      {"a;b;c;d\te", "a", "b", "c", "d\te"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    DdeCommandFields fields;
    // The fill holds no NUL, so fields absent from the text, such as item and data in
    // "Quibra;main", have to be terminated by the split itself.
    std::memset(&fields, 'z', sizeof fields);
    SplitDdeCommand(c.Text, &fields);
    EXPECT_STREQ(fields.Service, c.Service);
    EXPECT_STREQ(fields.Topic, c.Topic);
    EXPECT_STREQ(fields.Item, c.Item);
    EXPECT_STREQ(fields.Data, c.Data);
  }
  // Each field is longer than its limit, the item by a single character: 64 against 63.
  std::string longCommand = std::string(100, 's') + ";" + std::string(70, 't') + ";" + std::string(64, 'i') +
                            ";" + std::string(3000, 'd');
  DdeCommandFields fields;
  SplitDdeCommand(longCommand.c_str(), &fields);
  // An overlong field is cut, not refused, and its rest is skipped up to the semicolon: the 37
  // surplus characters do not spill into the topic.
  EXPECT_EQ(std::string(fields.Service), std::string(63, 's'));
  EXPECT_EQ(std::string(fields.Topic), std::string(63, 't'));
  EXPECT_EQ(std::string(fields.Item), std::string(63, 'i'));
  EXPECT_EQ(std::string(fields.Data), std::string(1023, 'd'));

  // Empty data is replaced by a single dot, so a transaction has at least one character to carry;
  // other data passes unchanged.
  EXPECT_STREQ(DdeTransactionData(""), ".");
  EXPECT_STREQ(DdeTransactionData("x"), "x");
}

}  // namespace
