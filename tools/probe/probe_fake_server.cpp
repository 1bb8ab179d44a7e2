/*
 * Runs a small DDE server on the calling thread that logs the transactions it receives and answers
 * them as the options dictate. RunFakeDdeServer fills the file-wide state, registers the service
 * and then pumps messages; DDEML calls FakeDdeCallback from that loop, which hands each
 * transaction to an Answer function. A timer on a window polls for the end of the run, and
 * destroying the window ends the loop. StopFakeDdeServer then releases everything, also after a
 * start that failed halfway.
 */
#include "tools/probe/probe_lib.h"

#include <ddeml.h>

#include <cstdio>
#include <cstring>

const char FAKE_DDE_SERVER_CLASS[] = "ProbeFakeDdeServer";

namespace {

const UINT_PTR CHECK_TIMER_ID = 1;
// Sets how soon a stop request or an expired run time is noticed. The timer shares the thread with
// the callbacks, so a slow poke delays it.
const UINT CHECK_TIMER_MS = 20;

// DDEML callbacks carry no context, so the running server's state is file-wide.
const FakeDdeServerOptions* gFakeOptions = nullptr;
DWORD gFakeInstance = 0;
HSZ gFakeService = nullptr;
HSZ gFakeTopic = nullptr;
std::FILE* gFakeLog = nullptr;
DWORD gFakeStartTick = 0;

// A null handle gives an empty string, which leaves the item column of an EXECUTE log line blank.
// Names beyond 255 characters are cut to fit the buffer.
std::string QueryDdeString(HSZ handle) {
  if (!handle) return "";
  char text[256] = "";
  DdeQueryStringA(gFakeInstance, handle, text, sizeof text, CP_WINANSI);
  return text;
}

// Returns the number of bytes received and the text up to the first NUL.
DWORD ReadDdeText(HDDEDATA data, std::string* text) {
  text->clear();
  if (!data) return 0;
  DWORD size = DdeGetData(data, nullptr, 0, 0);
  std::string bytes(size, '\0');
  if (size) DdeGetData(data, reinterpret_cast<LPBYTE>(bytes.data()), size, 0);
  *text = bytes.c_str();
  return size;
}

// Writes one line of six tab-separated fields. A CF_TEXT poke of "on" with its NUL ends in the
// fields 1, 3 and on: format, byte count, text. The text is escaped because a raw tab or line
// break would upset the columns, and the flush lets a reader follow the log during the run.
void LogTransaction(const char* kind, HSZ topic, HSZ item, UINT format, DWORD bytes,
                    const std::string& text) {
  if (!gFakeLog) return;
  std::fprintf(gFakeLog, "%s\t%s\t%s\t%u\t%lu\t%s\n", kind, QueryDdeString(topic).c_str(),
               QueryDdeString(item).c_str(), format, static_cast<unsigned long>(bytes),
               EscapeControlCharacters(text).c_str());
  std::fflush(gFakeLog);
}

bool IsOurTopic(HSZ topic) { return topic && DdeCmpStringHandles(topic, gFakeTopic) == 0; }

// A null service is a wildcard and matches, whereas IsOurTopic rejects a null topic.
bool IsOurService(HSZ service) { return !service || DdeCmpStringHandles(service, gFakeService) == 0; }

// A connection without service or topic asks every server for its service and topic pairs.
HDDEDATA AnswerWildConnect(HSZ topic, HSZ service) {
  if (!IsOurService(service) || (topic && !IsOurTopic(topic))) return nullptr;
  // The pair of null handles marks the end of the list for DDEML, so it must be part of the data
  // sent.
  HSZPAIR pairs[2] = {{gFakeService, gFakeTopic}, {nullptr, nullptr}};
  return DdeCreateDataHandle(gFakeInstance, reinterpret_cast<LPBYTE>(pairs), sizeof pairs, 0, nullptr,
                             CF_TEXT, 0);
}

// Logs before deciding, so refused, slow and wrong-topic pokes appear in the log as well.
HDDEDATA AnswerPoke(UINT format, HSZ topic, HSZ item, HDDEDATA data) {
  std::string text;
  DWORD bytes = ReadDdeText(data, &text);
  LogTransaction("POKE", topic, item, format, bytes, text);
  auto is = [&item](const std::string& name) {
    // An empty option switches its behaviour off instead of matching an item without a name.
    // Letter case is ignored.
    return !name.empty() && _stricmp(QueryDdeString(item).c_str(), name.c_str()) == 0;
  };
  const bool refused = is(gFakeOptions->RefusedItem);
  // A server busy with something else: the client's time-out runs out first.
  if (is(gFakeOptions->SlowItem)) Sleep(gFakeOptions->SlowMs);
  // For pokes and executes DDEML expects status flags, not a data handle, hence the cast. An item
  // that is both slow and refused waits first and is then refused.
  return reinterpret_cast<HDDEDATA>(IsOurTopic(topic) && !refused ? DDE_FACK : DDE_FNOTPROCESSED);
}

HDDEDATA AnswerExecute(UINT format, HSZ topic, HDDEDATA data) {
  std::string text;
  DWORD bytes = ReadDdeText(data, &text);
  LogTransaction("EXECUTE", topic, nullptr, format, bytes, text);
  return reinterpret_cast<HDDEDATA>(IsOurTopic(topic) ? DDE_FACK : DDE_FNOTPROCESSED);
}

HDDEDATA AnswerRequest(UINT format, HSZ topic, HSZ item) {
  LogTransaction("REQUEST", topic, item, format, 0, "");
  // A null result tells the client that no data is available.
  if (format != CF_TEXT || !IsOurTopic(topic)) return nullptr;
  const std::string& reply = gFakeOptions->RequestReply;
  // The NUL is included, so a reply of "42" is 3 bytes. With no ownership flag set, DDEML takes
  // over the returned handle and nothing here frees it.
  return DdeCreateDataHandle(gFakeInstance,
                             reinterpret_cast<LPBYTE>(const_cast<char*>(reply.c_str())),
                             DWORD(reply.size() + 1), 0, item, CF_TEXT, 0);
}

// The first string is the topic in all handled cases; the second is the service when connecting
// and the item for a poke or request.
HDDEDATA CALLBACK FakeDdeCallback(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2,
                                  HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2) {
  switch (type) {
    case XTYP_CONNECT:
      return reinterpret_cast<HDDEDATA>(IsOurTopic(hsz1) && IsOurService(hsz2) ? TRUE : FALSE);
    case XTYP_WILDCONNECT: return AnswerWildConnect(hsz1, hsz2);
    case XTYP_POKE: return AnswerPoke(format, hsz1, hsz2, data);
    case XTYP_EXECUTE: return AnswerExecute(format, hsz1, data);
    case XTYP_REQUEST: return AnswerRequest(format, hsz1, hsz2);
    default: return nullptr;
  }
}

// A null Stop means there is no stop flag, and a RunMs of 0 means no time limit.
void CheckFakeServerEnd(HWND window) {
  bool stop = gFakeOptions->Stop && gFakeOptions->Stop->load();
  bool expired = gFakeOptions->RunMs && GetTickCount() - gFakeStartTick >= gFakeOptions->RunMs;
  if (stop || expired) DestroyWindow(window);
}

// Timer end and WM_CLOSE both lead through WM_DESTROY, whose quit message ends the loop in
// RunFakeDdeServer.
LRESULT CALLBACK FakeServerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER: CheckFakeServerEnd(window); return 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

HWND CreateFakeServerWindow(const char* caption) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = FakeServerWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = FAKE_DDE_SERVER_CLASS;
  RegisterClassA(&windowClass);  // fails harmlessly when a previous run registered it
  return CreateWindowA(FAKE_DDE_SERVER_CLASS, caption, WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                       windowClass.hInstance, nullptr);
}

// Unregisters the service while its handle is still valid, and closes the log after the instance
// so that no callback can meet a closed file. Clearing gFakeOptions allows the next run.
void StopFakeDdeServer() {
  if (gFakeService) DdeNameService(gFakeInstance, gFakeService, nullptr, DNS_UNREGISTER);
  if (gFakeTopic) DdeFreeStringHandle(gFakeInstance, gFakeTopic);
  if (gFakeService) DdeFreeStringHandle(gFakeInstance, gFakeService);
  if (gFakeInstance) DdeUninitialize(gFakeInstance);
  if (gFakeLog) std::fclose(gFakeLog);
  gFakeInstance = 0;
  gFakeService = gFakeTopic = nullptr;
  gFakeLog = nullptr;
  gFakeOptions = nullptr;
}

bool FailFakeServer(std::string* error, const std::string& text) {
  if (error) *error = text;
  StopFakeDdeServer();
  return false;
}

}  // namespace

bool RunFakeDdeServer(const FakeDdeServerOptions& options, std::string* error) {
  // A set gFakeOptions doubles as the running mark. This path must not use FailFakeServer, which
  // would tear down the server already running.
  if (gFakeOptions) {
    if (error) *error = "a fake DDE server already runs in this process";
    return false;
  }
  // Only the address is kept; the caller's options stay alive because this function blocks until
  // the run ends.
  gFakeOptions = &options;
  gFakeStartTick = GetTickCount();
  // Binary: lines end in a plain "\n", like probe.exe's output.
  gFakeLog = std::fopen(options.LogPath.c_str(), "wb");
  if (!gFakeLog) return FailFakeServer(error, "cannot create the log file " + options.LogPath);

  if (DdeInitializeA(&gFakeInstance, FakeDdeCallback, APPCLASS_STANDARD | CBF_SKIP_ALLNOTIFICATIONS,
                     0) != DMLERR_NO_ERROR) {
    gFakeInstance = 0;
    return FailFakeServer(error, "cannot start DDEML");
  }
  gFakeService = DdeCreateStringHandleA(gFakeInstance, options.Service.c_str(), CP_WINANSI);
  gFakeTopic = DdeCreateStringHandleA(gFakeInstance, options.Topic.c_str(), CP_WINANSI);
  if (!gFakeService || !gFakeTopic ||
      !DdeNameService(gFakeInstance, gFakeService, nullptr, DNS_REGISTER))
    return FailFakeServer(error, "cannot register the DDE service \"" + options.Service + "\"");
  // Created last: destroying it ends this thread's message loop with WM_QUIT.
  HWND window = CreateFakeServerWindow(options.Service.c_str());
  if (!window) return FailFakeServer(error, "cannot create the fake server's window");
  SetTimer(window, CHECK_TIMER_ID, CHECK_TIMER_MS, nullptr);

  MSG message;
  // GetMessageA returns 0 for WM_QUIT and -1 on an error; both end the loop.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  StopFakeDdeServer();
  return true;
}
