/*
 * Sends text to other programs as a DDE client. Each send makes string handles, connects, runs one
 * synchronous transaction, disconnects and frees the handles. It uses the DDEML instance behind
 * gDdeInstance, which the server side creates, so nothing goes out before StartDdeServer has run.
 * SendDdeCommand only splits and trims its line and hands the four parts to SendDdeTransaction;
 * PokeAnalysisProgram takes its own path and posts no report.
 */
#include "legacy/ui/dde_client.h"

#include <ddeml.h>

#include <cstring>
#include <string>
#include <vector>

#include "legacy/drivers/ines_params.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/ui/dde_server.h"

namespace {

constexpr DWORD DDE_TIMEOUT_MS = 200;
constexpr size_t NAME_LIMIT = 63;
constexpr size_t DATA_LIMIT = 1023;

HSZ MakeName(const char* text) {
  // DdeConnect takes a null service or topic handle as a wildcard, so an empty text must become
  // null here and not a handle.
  return text && text[0] ? DdeCreateStringHandleA(gDdeInstance, text, CP_WINANSI) : nullptr;
}

void FreeName(HSZ name) {
  if (name) DdeFreeStringHandle(gDdeInstance, name);
}

}  // namespace

int PokeAnalysisProgram(HWND, const char* text, const char* item) {
  // Returns before any handle exists, so nothing needs freeing. The shortest text that goes out
  // has two characters, sent as three bytes with the terminator.
  if (!text || std::strlen(text) <= 1 || !gDdeInstance) return 0;
  HSZ service = MakeName("Quibra");
  HSZ topic = MakeName("main");
  HSZ itemName = MakeName(item);
  int sent = 0;
  HCONV conversation = DdeConnect(gDdeInstance, service, topic, nullptr);
  if (!conversation) {
    // Reading the error also resets it, so the failed connect leaves no old code in the instance.
    DdeGetLastError(gDdeInstance);
  } else {
    DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(text)), static_cast<DWORD>(std::strlen(text) + 1),
                         conversation, itemName, CF_TEXT, XTYP_POKE, DDE_TIMEOUT_MS, nullptr);
    DdeDisconnect(conversation);
    sent = 1;
  }
  FreeName(itemName);
  FreeName(topic);
  FreeName(service);
  return sent;
}

int SendDdeCommand(HWND window, const char* text, int poke) {
  std::string fields[4];
  // The added semicolon closes the last field: "a;b" gives "a", "b" and two empty fields.
  const std::string line = std::string(text ? text : "") + ";";
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t end = line.find(';', start);
    if (end == std::string::npos) break;
    fields[i] = line.substr(start, end - start);
    start = end + 1;
  }
  char parts[4][DATA_LIMIT + 2];
  for (int i = 0; i < 4; ++i) {
    const size_t limit = i == 3 ? DATA_LIMIT : NAME_LIMIT;
    std::string& field = fields[i];
    // Trimmed first: the room is for the field's own text.
    std::vector<char> work(field.begin(), field.end());
    work.push_back(0);
    TrimBlanks(work.data());
    // One field that is too long refuses the whole command before anything is sent: 63 characters
    // of service pass, 64 do not.
    if (std::strlen(work.data()) > limit) return 0;
    std::strcpy(parts[i], work.data());
  }
  return SendDdeTransaction(window, parts[0], parts[1], parts[2], parts[3], poke);
}

int SendDdeTransaction(HWND, const char* service, const char* topic, const char* item, const char* data, int poke) {
  if (!gDdeInstance) {
    PostRoadReport(REPORT_DDE_NO_SERVER);
    return 0;
  }
  HSZ serviceName = MakeName(service);
  HSZ topicName = MakeName(topic);
  HSZ itemName = MakeName(item);
  HCONV conversation = DdeConnect(gDdeInstance, serviceName, topicName, nullptr);
  int sent = 0;
  if (!conversation) {
    PostRoadReport(REPORT_DDE_NO_SERVER);
  } else {
    const char* text = data && data[0] ? data : ".";
    // An execute carries its command in the data alone, so the item name is passed only for a
    // poke.
    DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(text)), static_cast<DWORD>(std::strlen(text) + 1),
                         conversation, poke ? itemName : nullptr, CF_TEXT, poke ? XTYP_POKE : XTYP_EXECUTE,
                         DDE_TIMEOUT_MS, nullptr);
    DdeDisconnect(conversation);
    sent = 1;
  }
  FreeName(itemName);
  FreeName(topicName);
  FreeName(serviceName);
  return sent;
}
