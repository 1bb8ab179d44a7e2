// probe.exe: the command line over the probe library (see README.md).
// Exit codes: 0 done, 1 not found / time-out / DDE failure, 2 usage error.
#include "tools/probe/probe_lib.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const int EXIT_DONE = 0;
const int EXIT_FAILED = 1;
const int EXIT_USAGE = 2;

// The waiting commands default to five seconds. Commands that act on an existing window pass 0 to
// SelectWindow instead, so they look once and fail at once unless --timeout is given.
const DWORD DEFAULT_WAIT_WINDOW_MS = 5000;
const DWORD DEFAULT_DDE_TIMEOUT_MS = 2000;
const DWORD DEFAULT_WAIT_DDE_MS = 5000;
const DWORD SEND_REPLY_TIMEOUT_MS = 5000;

// Filled by ParseArguments and read by the Run functions. Options holds one value per name, so an
// option given twice keeps the last value.
struct Arguments {
  std::vector<std::string> Positional;
  std::map<std::string, std::string> Options;  // "--class" -> "C"; flags map to ""
};

// One row of the command table. ParseArguments checks the words against PositionalCount and
// AllowedOptions before Run is called, so a Run function may index Positional up to that count
// without checking.
struct Command {
  const char* Name;
  int (*Run)(const Arguments&);
  size_t PositionalCount;
  const char* AllowedOptions;  // blank-separated, each followed by '=' when it takes a value
  const char* Usage;
};

const char WINDOW_OPTIONS[] = "--class= --title= --hwnd= --timeout=";

// Returns the exit code so that a command can report and end in a single return statement. The
// message goes to stderr, which leaves stdout to results.
int Fail(const std::string& text) {
  std::fprintf(stderr, "probe: %s\n", text.c_str());
  return EXIT_FAILED;
}

int UsageError(const std::string& text) {
  std::fprintf(stderr, "probe: %s (probe help lists the commands)\n", text.c_str());
  return EXIT_USAGE;
}

bool HasOption(const Arguments& args, const char* name) { return args.Options.count(name) != 0; }

// Null means that the option was not given. The pointer looks into the string held by args, so it
// is good only while args lives unchanged.
const char* OptionText(const Arguments& args, const char* name) {
  auto found = args.Options.find(name);
  return found == args.Options.end() ? nullptr : found->second.c_str();
}

// Base 0 takes decimal, 0x hexadecimal and leading-zero octal: "16" and "0x10" both give 16, "010"
// gives 8. Null, empty text and trailing characters as in "12ms" are refused, though *value may
// have been written by then.
bool ParseSigned(const char* text, long long* value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  // Unsigned parsing lets 0xFFFFFFFF and wider masks through; "-1" goes the signed way.
  *value = *text == '-' ? std::strtoll(text, &end, 0)
                        : static_cast<long long>(std::strtoull(text, &end, 0));
  return *end == 0;
}

// Refuses "-1" instead of letting it become a huge DWORD. The upper bound of 0x7FFFFFFF ms is a
// little under 25 days. *value is written only on success.
bool ParseMilliseconds(const char* text, DWORD* value) {
  long long number = 0;
  if (!ParseSigned(text, &number) || number < 0 || number > 0x7FFFFFFF) return false;
  *value = static_cast<DWORD>(number);
  return true;
}

// --timeout MS when given, else the default; false (and a usage message) when unreadable.
bool ReadTimeout(const Arguments& args, DWORD defaultMs, DWORD* timeoutMs) {
  *timeoutMs = defaultMs;
  if (!HasOption(args, "--timeout")) return true;
  if (ParseMilliseconds(OptionText(args, "--timeout"), timeoutMs)) return true;
  UsageError(std::string("--timeout wants milliseconds, not \"") + OptionText(args, "--timeout") + "\"");
  return false;
}

// Gives the handle in a form that --hwnd accepts again, because ParseSigned reads the 0x prefix; a
// script can pass the output of wait-window to later commands. The longest text, 0x and 16 digits,
// fits the 32 bytes.
std::string FormatWindow(HWND window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llX",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
  return text;
}

// --hwnd H, or --class C and/or --title T waited for up to --timeout MS (default given).
// Returns EXIT_DONE with the window, or the exit code to end with (message already shown).
int SelectWindow(const Arguments& args, DWORD defaultWaitMs, HWND* window) {
  const char* handle = OptionText(args, "--hwnd");
  const char* className = OptionText(args, "--class");
  const char* title = OptionText(args, "--title");
  // A given handle is only checked for existence: there is no waiting, and --timeout is not read
  // on this path.
  if (handle) {
    if (className || title) return UsageError("give --hwnd or --class/--title, not both");
    long long number = 0;
    if (!ParseSigned(handle, &number)) return UsageError(std::string("bad --hwnd \"") + handle + "\"");
    *window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(number));
    if (!IsWindow(*window)) return Fail(std::string("no window ") + handle);
    return EXIT_DONE;
  }
  if (!className && !title) return UsageError("give --class C and/or --title T, or --hwnd H");
  DWORD waitMs = 0;
  if (!ReadTimeout(args, defaultWaitMs, &waitMs)) return EXIT_USAGE;
  *window = FindWindowByClassAndCaption(className, title, waitMs);
  if (*window) return EXIT_DONE;
  std::string what = "no window";
  if (className) what += std::string(" of class \"") + className + "\"";
  if (title) what += std::string(" with caption \"") + title + "\"";
  return Fail(what + " within " + std::to_string(waitMs) + " ms");
}

int RunWaitWindow(const Arguments& args) {
  if (HasOption(args, "--hwnd")) return UsageError("wait-window finds by --class/--title");
  HWND window = nullptr;
  int code = SelectWindow(args, DEFAULT_WAIT_WINDOW_MS, &window);
  if (code != EXIT_DONE) return code;
  std::printf("%s\n", FormatWindow(window).c_str());
  return EXIT_DONE;
}

int RunCaption(const Arguments& args) {
  HWND window = nullptr;
  int code = SelectWindow(args, 0, &window);
  if (code != EXIT_DONE) return code;
  std::printf("%s\n", EscapeControlCharacters(GetWindowCaption(window)).c_str());
  return EXIT_DONE;
}

int RunChildren(const Arguments& args) {
  HWND window = nullptr;
  int code = SelectWindow(args, 0, &window);
  if (code != EXIT_DONE) return code;
  for (const ChildText& child : ListChildTexts(window))
    std::printf("%d\t%s\t%s\n", child.Id, child.ClassName.c_str(),
                EscapeControlCharacters(child.Text).c_str());
  return EXIT_DONE;
}

// MSG WPARAM LPARAM of post and send.
int ReadMessage(const Arguments& args, UINT* message, WPARAM* wParam, LPARAM* lParam) {
  // Read as 64-bit numbers and then cast to the pointer-sized message parameters, so "-1" arrives
  // with all bits set.
  long long w = 0, l = 0;
  if (!ParseMessageName(args.Positional[0].c_str(), message))
    return UsageError("unknown message \"" + args.Positional[0] + "\"");
  if (!ParseSigned(args.Positional[1].c_str(), &w))
    return UsageError("bad WPARAM \"" + args.Positional[1] + "\"");
  if (!ParseSigned(args.Positional[2].c_str(), &l))
    return UsageError("bad LPARAM \"" + args.Positional[2] + "\"");
  *wParam = static_cast<WPARAM>(w);
  *lParam = static_cast<LPARAM>(l);
  return EXIT_DONE;
}

int RunPost(const Arguments& args) {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  int code = ReadMessage(args, &message, &wParam, &lParam);
  HWND window = nullptr;
  // The message is read first, so a bad one ends the command with a usage error before a window is
  // looked up.
  if (code == EXIT_DONE) code = SelectWindow(args, 0, &window);
  if (code != EXIT_DONE) return code;
  // Success means only that the message was queued, not that the window has handled it; the send
  // command waits for the answer.
  if (!PostWindowMessage(window, message, wParam, lParam))
    return Fail("cannot post to window " + FormatWindow(window));
  return EXIT_DONE;
}

int RunSend(const Arguments& args) {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  int code = ReadMessage(args, &message, &wParam, &lParam);
  HWND window = nullptr;
  if (code == EXIT_DONE) code = SelectWindow(args, 0, &window);
  if (code != EXIT_DONE) return code;
  LRESULT result = 0;
  // The limit keeps a hung window from blocking the probe. It is fixed at 5000 ms; --timeout
  // governs only the search for the window.
  if (!SendWindowMessage(window, message, wParam, lParam, SEND_REPLY_TIMEOUT_MS, &result))
    return Fail("window " + FormatWindow(window) + " did not answer within " +
                std::to_string(SEND_REPLY_TIMEOUT_MS) + " ms");
  std::printf("%lld\n", static_cast<long long>(result));
  return EXIT_DONE;
}

int RunClick(const Arguments& args) {
  long long id = 0;
  const char* idText = OptionText(args, "--id");
  if (!idText || !ParseSigned(idText, &id)) return UsageError("click wants --id N");
  HWND dialog = nullptr;
  int code = SelectWindow(args, 0, &dialog);
  if (code != EXIT_DONE) return code;
  if (!ClickDialogControl(dialog, static_cast<int>(id)))
    return Fail("window " + FormatWindow(dialog) + " has no control " + idText);
  return EXIT_DONE;
}

// Connecting and the transaction each have the time-out to themselves, so with the default of 2000
// ms the command can take about 4000 ms before it fails. The same holds for dde-poke and
// dde-execute.
int RunDdeRequest(const Arguments& args) {
  DWORD timeoutMs = 0;
  if (!ReadTimeout(args, DEFAULT_DDE_TIMEOUT_MS, &timeoutMs)) return EXIT_USAGE;
  std::string reply, error;
  const std::vector<std::string>& p = args.Positional;
  if (!RequestDdeItem(p[0].c_str(), p[1].c_str(), p[2].c_str(), timeoutMs, &reply, &error))
    return Fail(error);
  std::printf("%s\n", EscapeControlCharacters(reply).c_str());
  return EXIT_DONE;
}

int RunDdePoke(const Arguments& args) {
  DWORD timeoutMs = 0;
  if (!ReadTimeout(args, DEFAULT_DDE_TIMEOUT_MS, &timeoutMs)) return EXIT_USAGE;
  std::string error;
  const std::vector<std::string>& p = args.Positional;
  if (!PokeDdeItem(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), timeoutMs, &error))
    return Fail(error);
  return EXIT_DONE;
}

int RunDdeExecute(const Arguments& args) {
  DWORD timeoutMs = 0;
  if (!ReadTimeout(args, DEFAULT_DDE_TIMEOUT_MS, &timeoutMs)) return EXIT_USAGE;
  std::string error;
  const std::vector<std::string>& p = args.Positional;
  if (!ExecuteDdeCommand(p[0].c_str(), p[1].c_str(), p[2].c_str(), timeoutMs, &error))
    return Fail(error);
  return EXIT_DONE;
}

int RunWaitDde(const Arguments& args) {
  DWORD timeoutMs = 0;
  if (!ReadTimeout(args, DEFAULT_WAIT_DDE_MS, &timeoutMs)) return EXIT_USAGE;
  std::string error;
  if (!WaitForDdeServer(args.Positional[0].c_str(), args.Positional[1].c_str(), timeoutMs, &error))
    return Fail(error);
  return EXIT_DONE;
}

// Blocks until the server ends, either after --seconds or when its window is closed. Stop stays
// null, as this command has no second thread to set it.
int RunFakeServer(const Arguments& args) {
  FakeDdeServerOptions options;
  options.Service = args.Positional[0];
  options.Topic = args.Positional[1];
  const char* log = OptionText(args, "--log");
  if (!log || !*log) return UsageError("fake-server wants --log FILE");
  options.LogPath = log;
  if (const char* reply = OptionText(args, "--reply")) options.RequestReply = reply;
  if (const char* refused = OptionText(args, "--refuse")) options.RefusedItem = refused;
  if (const char* slow = OptionText(args, "--slow")) options.SlowItem = slow;
  if (const char* seconds = OptionText(args, "--seconds")) {
    char* end = nullptr;
    double value = std::strtod(seconds, &end);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // upper bound keeps the product below 2,000,000,000 ms, which fits a DWORD.
    if (*end || !(value > 0 && value < 2000000))
      return UsageError(std::string("--seconds wants a positive number, not \"") + seconds + "\"");
    // Adding a half before the cast cuts off the fraction rounds to whole milliseconds: 1.5
    // seconds give 1500.5 and then 1500.
    options.RunMs = static_cast<DWORD>(value * 1000 + 0.5);
  }
  std::string error;
  if (!RunFakeDdeServer(options, &error)) return Fail(error);
  return EXIT_DONE;
}

int RunScreenshot(const Arguments& args) {
  HWND window = nullptr;
  int code = SelectWindow(args, 0, &window);
  if (code != EXIT_DONE) return code;
  std::string error;
  if (!CaptureWindowToPng(window, args.Positional[0].c_str(), HasOption(args, "--client"), &error))
    return Fail("screenshot of " + FormatWindow(window) + ": " + error);
  return EXIT_DONE;
}

// Declared ahead because COMMANDS points to RunHelp while RunHelp walks COMMANDS.
int RunHelp(const Arguments& args);

// main looks commands up here and RunHelp prints its usage lines from here, so a new command needs
// a row and its Run function. The count must cover the highest Positional index which that
// function reads: dde-poke reads p[3] and has 4.
const Command COMMANDS[] = {
    {"wait-window", RunWaitWindow, 0, "--class= --title= --timeout=",
     "wait-window --class C [--title T] [--timeout MS]   prints the window handle"},
    {"caption", RunCaption, 0, WINDOW_OPTIONS, "caption (--class C [--title T] | --hwnd H)"},
    {"children", RunChildren, 0, WINDOW_OPTIONS,
     "children (--class C [--title T] | --hwnd H)        one line per child: id, class, text"},
    {"post", RunPost, 3, WINDOW_OPTIONS, "post (--class C [--title T] | --hwnd H) MSG WPARAM LPARAM"},
    {"send", RunSend, 3, WINDOW_OPTIONS,
     "send (--class C [--title T] | --hwnd H) MSG WPARAM LPARAM   prints the result"},
    {"click", RunClick, 0, "--class= --title= --hwnd= --timeout= --id=",
     "click (--hwnd DLG | --class C [--title T]) --id N"},
    {"dde-request", RunDdeRequest, 3, "--timeout=", "dde-request SERVICE TOPIC ITEM [--timeout MS]"},
    {"dde-poke", RunDdePoke, 4, "--timeout=", "dde-poke SERVICE TOPIC ITEM DATA [--timeout MS]"},
    {"dde-execute", RunDdeExecute, 3, "--timeout=", "dde-execute SERVICE TOPIC COMMAND [--timeout MS]"},
    {"wait-dde", RunWaitDde, 2, "--timeout=", "wait-dde SERVICE TOPIC [--timeout MS]"},
    {"fake-server", RunFakeServer, 2, "--log= --seconds= --reply= --refuse= --slow=",
     "fake-server SERVICE TOPIC --log FILE [--seconds N] [--reply TEXT] [--refuse ITEM] [--slow ITEM]"},
    {"screenshot", RunScreenshot, 1, "--class= --title= --hwnd= --timeout= --client",
     "screenshot (--class C [--title T] | --hwnd H) OUT.png [--client]"},
    {"help", RunHelp, 0, "", "help"},
};

int RunHelp(const Arguments& args) {
  std::printf("usage: probe COMMAND ...\n");
  for (const Command& command : COMMANDS) std::printf("  probe %s\n", command.Usage);
  std::printf("MSG: a number or WM_CLOSE, WM_COMMAND, WM_KEYDOWN, WM_USER+N, ...\n"
              "exit codes: 0 done, 1 not found / time-out / DDE failure, 2 usage error\n");
  return EXIT_DONE;
}

// Whether the option is in the command's list, and whether it takes a value.
bool FindAllowedOption(const char* allowed, const std::string& name, bool* takesValue) {
  // The blanks around list and name make only whole entries match: "--class" is found as "
  // --class= ", while "--cl" matches nothing.
  std::string list = std::string(" ") + allowed + " ";
  if (list.find(" " + name + "= ") != std::string::npos) {
    *takesValue = true;
    return true;
  }
  *takesValue = false;
  return list.find(" " + name + " ") != std::string::npos;
}

// Sorts the words after the command name into options and positionals, which may be mixed in any
// order. Returns EXIT_DONE, or EXIT_USAGE with the message already shown.
int ParseArguments(const Command& command, int argc, char** argv, Arguments* args) {
  bool optionsEnded = false;
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    // The first "--" ends the options, so later words that start with two dashes count as
    // positional, for example as DATA of dde-poke.
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      continue;
    }
    // Only two dashes mark an option, so a negative number such as -1 for LPARAM is positional.
    if (optionsEnded || word.compare(0, 2, "--") != 0) {
      args->Positional.push_back(word);
      continue;
    }
    bool takesValue = false;
    if (!FindAllowedOption(command.AllowedOptions, word, &takesValue))
      return UsageError(std::string(command.Name) + " has no option " + word);
    if (takesValue && i + 1 >= argc) return UsageError(word + " wants a value");
    // The next word is taken as the value whatever it looks like, even if it starts with "--"; the
    // increment keeps the loop from reading it again.
    args->Options[word] = takesValue ? argv[++i] : "";
  }
  if (args->Positional.size() != command.PositionalCount)
    return UsageError(std::string("usage: probe ") + command.Usage);
  return EXIT_DONE;
}

}  // namespace

int main(int argc, char** argv) {
  // Plain "\n" line ends: scripts read this output with Unix tools.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  if (argc < 2) return UsageError("no command given");
  for (const Command& command : COMMANDS) {
    if (std::strcmp(argv[1], command.Name) != 0) continue;
    Arguments args;
    int code = ParseArguments(command, argc, argv, &args);
    if (code != EXIT_DONE) return code;
    code = command.Run(args);
    std::fflush(stdout);
    return code;
  }
  // Not a row of the table, so it is checked after the commands. Empty arguments will do because
  // RunHelp does not read them.
  if (std::strcmp(argv[1], "--help") == 0) return RunHelp(Arguments{});
  return UsageError(std::string("unknown command \"") + argv[1] + "\"");
}
