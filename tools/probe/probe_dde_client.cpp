/*
 * Runs every DDE client call as a self-contained round trip: open a DDEML instance and a
 * conversation, carry out at most one synchronous transaction, then tear everything down before
 * returning. OpenDdeSession cleans up after its own failures, so callers close only a session that
 * opened. Pokes and executes share SendDdeData, while RequestDdeItem shortens what
 * RequestDdeItemData fetched. No state survives between calls, and a failure comes back as false
 * plus a text in the optional error string.
 */
#include "tools/probe/probe_lib.h"

#include <ddeml.h>

#include <cstring>

namespace {

const DWORD CONNECT_RETRY_MS = 50;

// One DDEML instance and conversation for one call.
struct DdeSession {
  // Must be 0 before DdeInitializeA, which takes a non-zero value as an existing instance to
  // reinitialise.
  DWORD Instance = 0;
  HSZ Service = nullptr;
  HSZ Topic = nullptr;
  HSZ Item = nullptr;
  HCONV Conversation = nullptr;
};

// DDEML demands a callback even from a pure client. The transactions here are synchronous and set
// up no advise loops, so no data arrives this way.
HDDEDATA CALLBACK IgnoreDdeCallback(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2,
                                    HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2) {
  return nullptr;
}

const char* DdeErrorName(UINT code) {
  switch (code) {
    case DMLERR_NO_ERROR: return "no error code";
    case DMLERR_ADVACKTIMEOUT: return "DMLERR_ADVACKTIMEOUT";
    case DMLERR_BUSY: return "DMLERR_BUSY (server busy)";
    case DMLERR_DATAACKTIMEOUT: return "DMLERR_DATAACKTIMEOUT (time-out)";
    case DMLERR_DLL_NOT_INITIALIZED: return "DMLERR_DLL_NOT_INITIALIZED";
    case DMLERR_DLL_USAGE: return "DMLERR_DLL_USAGE";
    case DMLERR_EXECACKTIMEOUT: return "DMLERR_EXECACKTIMEOUT (time-out)";
    case DMLERR_INVALIDPARAMETER: return "DMLERR_INVALIDPARAMETER";
    case DMLERR_LOW_MEMORY: return "DMLERR_LOW_MEMORY";
    case DMLERR_MEMORY_ERROR: return "DMLERR_MEMORY_ERROR";
    case DMLERR_NOTPROCESSED: return "DMLERR_NOTPROCESSED (refused by the server)";
    case DMLERR_NO_CONV_ESTABLISHED: return "DMLERR_NO_CONV_ESTABLISHED";
    case DMLERR_POKEACKTIMEOUT: return "DMLERR_POKEACKTIMEOUT (time-out)";
    case DMLERR_POSTMSG_FAILED: return "DMLERR_POSTMSG_FAILED";
    case DMLERR_REENTRANCY: return "DMLERR_REENTRANCY";
    case DMLERR_SERVER_DIED: return "DMLERR_SERVER_DIED";
    case DMLERR_SYS_ERROR: return "DMLERR_SYS_ERROR";
    case DMLERR_UNADVACKTIMEOUT: return "DMLERR_UNADVACKTIMEOUT";
    case DMLERR_UNFOUND_QUEUE_ID: return "DMLERR_UNFOUND_QUEUE_ID";
    default: return "unknown DDEML error";
  }
}

// Callers may pass a null error when they need only the true or false result.
void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string DescribeAddress(const char* service, const char* topic) {
  return std::string("service \"") + service + "\" topic \"" + topic + "\"";
}

// Accepts a half-opened session, since each member is tested first. The order matters: the
// conversation ends before its strings are freed, and the instance goes last because the other
// calls need it. The final reset makes a second call do nothing.
void CloseDdeSession(DdeSession& session) {
  if (session.Conversation) DdeDisconnect(session.Conversation);
  if (session.Item) DdeFreeStringHandle(session.Instance, session.Item);
  if (session.Topic) DdeFreeStringHandle(session.Instance, session.Topic);
  if (session.Service) DdeFreeStringHandle(session.Instance, session.Service);
  if (session.Instance) DdeUninitialize(session.Instance);
  session = DdeSession{};
}

// Connects, trying again until timeoutMs has passed: a server just started may not have
// registered its service yet.
bool OpenDdeSession(DdeSession& session, const char* service, const char* topic, const char* item,
                    DWORD timeoutMs, std::string* error) {
  if (DdeInitializeA(&session.Instance, IgnoreDdeCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
    session.Instance = 0;
    SetError(error, "cannot start DDEML");
    return false;
  }
  session.Service = DdeCreateStringHandleA(session.Instance, service, CP_WINANSI);
  session.Topic = DdeCreateStringHandleA(session.Instance, topic, CP_WINANSI);
  if (item) session.Item = DdeCreateStringHandleA(session.Instance, item, CP_WINANSI);
  // A null item is legitimate, as for executes and WaitForDdeServer; it counts as a failure only
  // when an item name was given.
  if (!session.Service || !session.Topic || (item && !session.Item)) {
    SetError(error, "cannot create DDE string handles");
    CloseDdeSession(session);
    return false;
  }
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
  // gives 32 ms.
  DWORD start = GetTickCount();
  for (;;) {
    session.Conversation = DdeConnect(session.Instance, session.Service, session.Topic, nullptr);
    if (session.Conversation) return true;
    // Tested after the attempt, so a timeoutMs of 0 still tries once.
    if (GetTickCount() - start >= timeoutMs) break;
    PumpMessagesFor(CONNECT_RETRY_MS);
  }
  SetError(error, "no DDE server answers " + DescribeAddress(service, topic));
  CloseDdeSession(session);
  return false;
}

// The time-out applies to connecting and to the transaction separately, so a call with 1000 ms can
// take about 2000 ms.
bool SendDdeData(const char* service, const char* topic, const char* item, const char* data,
                 UINT type, UINT format, DWORD timeoutMs, std::string* error) {
  DdeSession session;
  if (!OpenDdeSession(session, service, topic, item, timeoutMs, error)) return false;
  DWORD result = 0;
  // The terminating NUL is sent too: "abc" goes out as 4 bytes. For an execute the session's Item
  // is null and the command itself is the data.
  HDDEDATA answer = DdeClientTransaction(
      reinterpret_cast<LPBYTE>(const_cast<char*>(data)), DWORD(std::strlen(data) + 1),
      session.Conversation, session.Item, format, type, timeoutMs, &result);
  // Wine answers a refused poke with a non-null handle all the same; the acknowledgement's
  // flags tell.
  bool ok = answer != nullptr && (result & DDE_FACK);
  // The message is built before the session closes because DdeGetLastError needs the live
  // instance. An execute has no item, so its command is quoted instead.
  if (!ok) {
    const char* what = type == XTYP_POKE ? "poke of item \"" : "execute of \"";
    SetError(error, std::string("DDE ") + what + (type == XTYP_POKE ? item : data) + "\" to " +
                        DescribeAddress(service, topic) +
                        " failed: " +
                        (answer ? "DMLERR_NOTPROCESSED (refused by the server)"
                                : DdeErrorName(DdeGetLastError(session.Instance))));
  }
  CloseDdeSession(session);
  return ok;
}

}  // namespace

// Proves only that a server accepted a conversation at that moment, which is dropped at once
// without any transaction.
bool WaitForDdeServer(const char* service, const char* topic, DWORD timeoutMs, std::string* error) {
  DdeSession session;
  if (!OpenDdeSession(session, service, topic, nullptr, timeoutMs, error)) return false;
  CloseDdeSession(session);
  return true;
}

// Cuts the reply at its first NUL, so the bytes "42", NUL, "x" become "42". On failure the reply
// string is left untouched.
bool RequestDdeItem(const char* service, const char* topic, const char* item, DWORD timeoutMs,
                    std::string* reply, std::string* error) {
  std::string data;
  if (!RequestDdeItemData(service, topic, item, timeoutMs, &data, error)) return false;
  if (reply) *reply = data.c_str();
  return true;
}

// Keeps the bytes exactly as received, including any NUL: a server sending "42" with its
// terminator yields a string of size 3.
bool RequestDdeItemData(const char* service, const char* topic, const char* item, DWORD timeoutMs,
                        std::string* data, std::string* error) {
  DdeSession session;
  if (!OpenDdeSession(session, service, topic, item, timeoutMs, error)) return false;
  HDDEDATA answer = DdeClientTransaction(nullptr, 0, session.Conversation, session.Item, CF_TEXT,
                                         XTYP_REQUEST, timeoutMs, nullptr);
  if (!answer) {
    SetError(error, std::string("DDE request of item \"") + item + "\" from " +
                        DescribeAddress(service, topic) +
                        " failed: " + DdeErrorName(DdeGetLastError(session.Instance)));
    CloseDdeSession(session);
    return false;
  }
  // Without a buffer DdeGetData returns the size, and the second call copies that many bytes.
  DWORD size = DdeGetData(answer, nullptr, 0, 0);
  std::string text(size, '\0');
  if (size) DdeGetData(answer, reinterpret_cast<LPBYTE>(text.data()), size, 0);
  // The client owns the handle a request returns and must free it, after the copy and while the
  // instance still exists.
  DdeFreeDataHandle(answer);
  CloseDdeSession(session);
  if (data) *data = text;
  return true;
}

// The length comes from the first NUL in data whatever the format, so binary data with embedded
// zeros would be cut short.
bool PokeDdeItem(const char* service, const char* topic, const char* item, const char* data,
                 DWORD timeoutMs, std::string* error, UINT format) {
  return SendDdeData(service, topic, item, data, XTYP_POKE, format, timeoutMs, error);
}

bool ExecuteDdeCommand(const char* service, const char* topic, const char* command, DWORD timeoutMs,
                       std::string* error) {
  return SendDdeData(service, topic, nullptr, command, XTYP_EXECUTE, CF_TEXT, timeoutMs, error);
}
