/*
 * Receives DDE pokes from other programs through one DDEML instance. StartDdeServer creates the
 * instance, registers the service and makes the names the callback compares with; StopDdeServer
 * undoes this. DDEML calls DdeCallback, which admits connections by service name and passes pokes
 * to HandlePoke. That checks topic, format and item, copies the text out and gives it to the play
 * or handshake handler.
 */
#include "legacy/ui/dde_server.h"

#include <cstring>

#include "legacy/common/program_windows.h"
#include "legacy/common/text_utils.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/monitoring_state.h"
#include "legacy/playback/pending.h"
#include "legacy/settings/configuration.h"

DWORD gDdeInstance;

namespace {

HSZ gServiceName;
HSZ gTopicName;
HSZ gHandshakeItem;
HSZ gPlayItem;

HSZ MakeName(const char* text) { return DdeCreateStringHandleA(gDdeInstance, text, CP_WINANSI); }

// Clearing the handle makes a second call do nothing.
void FreeName(HSZ& name) {
  if (name) DdeFreeStringHandle(gDdeInstance, name);
  name = nullptr;
}

// The poked text when it fits the item's room (its end within the data or just behind it).
bool TakePokedText(HDDEDATA data, char* text) {
  // With a null buffer DdeGetData only returns the size of the data.
  const DWORD size = DdeGetData(data, nullptr, 0, 0);
  char buffer[DDE_POKE_TEXT_LIMIT + 2] = {};
  const DWORD got = DdeGetData(data, reinterpret_cast<LPBYTE>(buffer), sizeof buffer - 1, 0);
  const size_t length = strnlen(buffer, got);
  // At most 512 bytes are read, so a text of 511 characters passes with or without its terminator.
  // A longer one has no zero among those bytes, gets length 512 and is refused.
  if (length > static_cast<size_t>(DDE_POKE_TEXT_LIMIT) || (length == got && size > got)) return false;
  std::memcpy(text, buffer, length);
  text[length] = 0;
  return true;
}

HDDEDATA HandlePoke(HSZ topic, HSZ item, UINT format, HDDEDATA data) {
  // A null result is DDE_FNOTPROCESSED, which tells the client that the poke was not taken.
  if (DdeCmpStringHandles(topic, gTopicName) != 0 || format != CF_TEXT) return nullptr;
  const bool play = DdeCmpStringHandles(item, gPlayItem) == 0;
  const bool handshake = DdeCmpStringHandles(item, gHandshakeItem) == 0;
  if (!play && !handshake) return nullptr;
  char text[DDE_POKE_TEXT_LIMIT + 1];
  const bool taken = TakePokedText(data, text);
  DdeFreeDataHandle(data);
  if (!taken) return nullptr;
  if (play)
    HandlePlayPoke(text);
  else
    HandleHandshakePoke(text);
  return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(DDE_FACK));
}

HDDEDATA CALLBACK DdeCallback(UINT type, UINT format, HCONV, HSZ string1, HSZ string2, HDDEDATA data, ULONG_PTR,
                              ULONG_PTR) {
  // The types from here up, disconnects and registrations among them, are notifications whose
  // return value DDEML ignores.
  if (type >= XTYP_XACT_COMPLETE) return nullptr;
  switch (type) {
    case XTYP_CONNECT:
      // In a connect, string2 is the service and string1 the topic. The topic is not compared here
      // but at each poke.
      return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(DdeCmpStringHandles(string2, gServiceName) == 0));
    case XTYP_POKE:
      return HandlePoke(string1, string2, format, data);
    default:
      return nullptr;
  }
}

}  // namespace

int HandlePlayPoke(const char* path) {
  // StartPlayback receives only the window, so the path is stored first.
  CopyText(gPlayFilePath, sizeof gPlayFilePath, path);
  StartPlayback(gMainWindow);
  return 1;
}

int HandleHandshakePoke(const char* path) {
  // Every channel with exactly this path, case included, advances its file number. The wait ends
  // even when no channel matches.
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
    if (std::strcmp(gChannels[channel].FilePath, path) == 0) ++gConfig.FileNumber[channel];
  gAwaitingHandshake = 0;
  return 1;
}

int StartDdeServer() {
  if (gDdeInstance) return 1;
  // DdeInitialize needs a zero id to create an instance; another value means changing an existing
  // one.
  DWORD instance = 0;
  if (DdeInitializeA(&instance, DdeCallback, 0, 0) != DMLERR_NO_ERROR) return 0;
  gDdeInstance = instance;
  gServiceName = MakeName("TOLVANE");
  if (!gServiceName || !DdeNameService(gDdeInstance, gServiceName, nullptr, DNS_REGISTER)) return 0;
  gTopicName = MakeName("main");
  gHandshakeItem = MakeName("handshake");
  gPlayItem = MakeName("play");
  return 1;
}

void StopDdeServer() {
  if (!gDdeInstance) return;
  // The names belong to the instance, so they are freed before it is closed.
  FreeName(gServiceName);
  FreeName(gTopicName);
  FreeName(gHandshakeItem);
  FreeName(gPlayItem);
  DdeUninitialize(gDdeInstance);
  gDdeInstance = 0;
}
