#include "common/dde_client.h"

#include <ddeml.h>

#include <cstdio>
#include <cstring>

#include "common/dde_command_text.h"
#include "common/main_window_handle.h"

DWORD gDdeInstance;

namespace {

const char NO_RESPONSE_TEXT[] = "DDE server does not respond!";

// A message that waits or is shown; further failures meanwhile add no second box.
bool gNoResponsePending;

// Servers whose missing answer was shown this run, as "service;topic": a control output that
// fires at every trigger shows it once, not at every call.
constexpr int SHOWN_SERVER_COUNT = 32;
char gShownServers[SHOWN_SERVER_COUNT][2 * DDE_COMMAND_NAME_SIZE];
int gShownServerCount;

HSZ CreateName(const char* text) {
  return text && *text ? DdeCreateStringHandleA(gDdeInstance, text, CP_WINANSI) : nullptr;
}

void FreeName(HSZ name) {
  if (name) DdeFreeStringHandle(gDdeInstance, name);
}

// One conversation, one transaction of the text with its NUL. False only when no server
// took the conversation: a refused or timed-out transaction still counts as sent.
bool SendOneTransaction(HSZ service, HSZ topic, HSZ item, const char* data, UINT type) {
  if (!gDdeInstance) return false;
  HCONV conversation = DdeConnect(gDdeInstance, service, topic, nullptr);
  if (!conversation) return false;
  DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(data)),
                       static_cast<DWORD>(std::strlen(data) + 1), conversation,
                       type == XTYP_EXECUTE ? nullptr : item, CF_TEXT, type,
                       DDE_CLIENT_TIMEOUT_MS, nullptr);
  // A poke or execute answers TRUE, not a data handle of its own: nothing to free.
  DdeDisconnect(conversation);
  return true;
}

// The key of a server, "service;topic"; names compare without regard to case, as in DDE.
void FormatServerKey(char* key, size_t size, const char* service, const char* topic) {
  std::snprintf(key, size, "%.63s;%.63s", service ? service : "", topic ? topic : "");
}

bool WasShownThisRun(const char* key) {
  for (int i = 0; i < gShownServerCount; ++i)
    if (lstrcmpiA(gShownServers[i], key) == 0) return true;
  return gShownServerCount >= SHOWN_SERVER_COUNT;  // a full table shows nothing more
}

// A failure while a message waits is not remembered, so it shows at its next call.
void ReportNoResponse(HWND owner, const char* service, const char* topic) {
  char key[2 * DDE_COMMAND_NAME_SIZE];
  FormatServerKey(key, sizeof key, service, topic);
  if (gNoResponsePending || WasShownThisRun(key)) return;
  gNoResponsePending = PostMessageA(gMainWindow, WM_DDE_NO_RESPONSE,
                                    reinterpret_cast<WPARAM>(owner), 0) != 0;
  if (gNoResponsePending) std::memcpy(gShownServers[gShownServerCount++], key, sizeof key);
}

}  // namespace

int PokeAnalysisProgram(HWND owner, const char* text, const char* item) {
  if (!text || std::strlen(text) < 2) return 0;
  HSZ service = CreateName("Quibra");
  HSZ topic = CreateName("main");
  HSZ itemName = CreateName(item);
  bool sent = service && topic && itemName &&
              SendOneTransaction(service, topic, itemName, text, XTYP_POKE);
  FreeName(itemName);
  FreeName(topic);
  FreeName(service);
  return sent ? 1 : 0;
}

int SendDdeCommand(HWND owner, const char* command, int poke) {
  DdeCommandFields fields;
  SplitDdeCommand(command, &fields);
  return SendDdeTransaction(owner, fields.Service, fields.Topic, fields.Item, fields.Data, poke);
}

int SendDdeTransaction(HWND owner, const char* service, const char* topic, const char* item,
                       const char* data, int poke) {
  HSZ serviceName = CreateName(service);
  HSZ topicName = CreateName(topic);
  HSZ itemName = CreateName(item);
  bool sent = SendOneTransaction(serviceName, topicName, itemName, DdeTransactionData(data),
                                 poke ? XTYP_POKE : XTYP_EXECUTE);
  FreeName(itemName);
  FreeName(topicName);
  FreeName(serviceName);
  if (!sent) ReportNoResponse(owner, service, topic);
  return sent ? 1 : 0;
}

void ResetDdeNoResponseReports() { gShownServerCount = 0; }

void ShowDdeNoResponseMessage(HWND owner) {
  gNoResponsePending = true;
  // No caption of its own: the system's default error caption.
  MessageBoxA(IsWindow(owner) ? owner : nullptr, NO_RESPONSE_TEXT, nullptr, MB_OK | MB_ICONEXCLAMATION);
  gNoResponsePending = false;
}
