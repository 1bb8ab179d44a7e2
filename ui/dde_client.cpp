#include "ui/dde_client.h"

#include <ddeml.h>

#include <cstring>

#include "ui/dde_command_text.h"
#include "ui/dde_server.h"
#include "ui/startup.h"

namespace {

const char NO_RESPONSE_TEXT[] = "DDE server does not respond!";

// A message that waits or is shown; further failures meanwhile add no second box.
bool gNoResponsePending;

HSZ CreateName(const char* text) {
  return text && *text ? DdeCreateStringHandleA(gDdeInstance, text, CP_WINANSI) : nullptr;
}

void FreeName(HSZ name) {
  if (name) DdeFreeStringHandle(gDdeInstance, name);
}

// One conversation, one transaction of the text with its NUL; true when it was acknowledged.
bool SendOneTransaction(HSZ service, HSZ topic, HSZ item, const char* data, UINT type,
                        bool* connected) {
  *connected = false;
  if (!gDdeInstance) return false;
  HCONV conversation = DdeConnect(gDdeInstance, service, topic, nullptr);
  if (!conversation) return false;
  *connected = true;
  DWORD result = 0;
  HDDEDATA answer = DdeClientTransaction(
      reinterpret_cast<LPBYTE>(const_cast<char*>(data)), static_cast<DWORD>(std::strlen(data) + 1),
      conversation, type == XTYP_EXECUTE ? nullptr : item, CF_TEXT, type, DDE_CLIENT_TIMEOUT_MS, &result);
  // A poke or execute answers TRUE, not a data handle of its own: nothing to free.
  DdeDisconnect(conversation);
  // A refused poke may still bring a non-null answer; the acknowledgement's flags tell.
  return answer != nullptr && (result & DDE_FACK);
}

void ReportNoResponse(HWND owner) {
  if (gNoResponsePending) return;
  gNoResponsePending = PostMessageA(gMainWindow, WM_DDE_NO_RESPONSE,
                                    reinterpret_cast<WPARAM>(owner), 0) != 0;
}

}  // namespace

int PokeAnalysisProgram(HWND owner, const char* text, const char* item) {
  if (!text || std::strlen(text) < 2) return 0;
  HSZ service = CreateName("Quibra");
  HSZ topic = CreateName("main");
  HSZ itemName = CreateName(item);
  bool connected = false;
  bool sent = service && topic && itemName &&
              SendOneTransaction(service, topic, itemName, text, XTYP_POKE, &connected);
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
  bool connected = false;
  bool sent = SendOneTransaction(serviceName, topicName, itemName, DdeTransactionData(data),
                                 poke ? XTYP_POKE : XTYP_EXECUTE, &connected);
  FreeName(itemName);
  FreeName(topicName);
  FreeName(serviceName);
  if (!sent) ReportNoResponse(owner);
  return sent ? 1 : 0;
}

void ShowDdeNoResponseMessage(HWND owner) {
  gNoResponsePending = true;
  // No caption of its own: the system's default error caption.
  MessageBoxA(IsWindow(owner) ? owner : nullptr, NO_RESPONSE_TEXT, nullptr, MB_OK | MB_ICONEXCLAMATION);
  gNoResponsePending = false;
}
