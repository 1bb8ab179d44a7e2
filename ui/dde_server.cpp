/*
 * Answers DDE clients and carries out what they ask on the main window. DdeCallback sends pokes
 * and executes through the same path: check the topic, copy the data to text, parse it into a
 * DdeAction, dispatch it. DispatchDdeAction either runs the action inside the callback or puts it
 * in gDdeQueue and posts WM_DDE_ACTIONS_PENDING, whose handler RunPendingDdeActions empties the
 * queue through the same RunDdeAction. StartDdeServer creates the string handles that the callback
 * compares with, and StopDdeServer frees them before it ends the DDEML instance.
 */
#include "ui/dde_server.h"

#include <cstring>

#include "analysis/call_services.h"
#include "analysis/call_windows.h"
#include "engine/block_processing.h"
#include "engine/block_road.h"
#include "engine/channel_state.h"
#include "engine/digital_io.h"
#include "engine/file_numbers.h"
#include "engine/log_file.h"
#include "engine/monitoring.h"
#include "engine/trigger.h"
#include "engine/wav_recording.h"
#include "field/field_services.h"
#include "playback/playback_windows.h"
#include "settings/config_file_windows.h"
#include "settings/configuration.h"
#include "settings/defaults.h"
#include "settings/device_list.h"
#include "settings/settings_blocks.h"
#include "ui/buttons.h"
#include "ui/commands.h"
#include "ui/dde_requests.h"
#include "ui/defaults_windows.h"
#include "ui/startup.h"

int32_t gExitRequested;

namespace {

constexpr UINT PAUSE_PLAYBACK_ITEM = 250;
constexpr UINT MUTE_PLAYBACK_ITEM = 252;
constexpr int PLAYLIST_COMMAND = 146;
constexpr int FIRST_REMOTE_BUTTON = 10;  // MainButton 10 + k is remote button k
constexpr int PAUSE_BUTTON = 16;
constexpr int INPUT_SLOTS = 10;

HSZ gServiceName;
HSZ gTopicName;
HSZ gItemNames[DDE_POKE_ITEM_COUNT];  // handshake, play, config, start, stop, button1..3
// Index into gItemNames, so it must follow the order of DDE_POKE_ITEMS. This is the one item that
// AnswerRequest serves.
constexpr int PLAY_ITEM = 1;

DdeActionQueue gDdeQueue;
bool gDrainingDdeQueue;  // the queue is being run (an action may pump messages)

void SetMenuCheck(HWND window, UINT item, int on) {
  CheckMenuItem(GetMenu(window), item, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// Stop, type check, load and file numbers; monitoring that ran starts again either way.
void LoadConfigurationFile(HWND window, const char* path) {
  // Remembered before the stop, because the restart at the end depends on it. A file that fails
  // the type check leaves gConfig and gConfigPath as they were.
  const bool wasMonitoring = gMonitoring != 0;
  if (wasMonitoring) StopMonitoringSafely(window, 0);
  if (CheckConfigurationFileType(path)) {
    ApplyConfigurationDefaults(&gConfig, 0);
    // The path has to be in gConfigPath before LoadConfiguration, which is given only the window.
    // strncpy writes no NUL when the path fills the buffer, hence the next line.
    std::strncpy(gConfigPath, path, sizeof gConfigPath - 1);
    gConfigPath[sizeof gConfigPath - 1] = 0;
    LoadConfiguration(window);
    for (int c = 0; c < CHANNEL_COUNT; ++c) LoadFileNumber(c);
  }
  if (wasMonitoring) StartMonitoring(window);
}

// k counts from 1, as do the numbers DrawMainButton takes, while gMainButtons counts from 0.
// Button 2 sets gMainButtons[11] and redraws button 12.
void SetRemoteButton(HWND window, int k, int state) {
  TriggerSourceEntry(TRIGGER_BUTTON1 + k - 1 - 1) = state;
  gMainButtons[FIRST_REMOTE_BUTTON + k - 1].Down = state;
  DrawMainButton(window, FIRST_REMOTE_BUTTON + k);
}

// 0 marks all channels and 1..8 one of them; the parser's -1 matches no channel, so nothing is
// triggered.
void TriggerChannels(int channel) {
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    if (channel == 0 || channel == c + 1) gChannelStates[c].ManualTrigger = 1;
}

// gPlayFilePath is set before playback starts; the reply to a "play" request reports this same
// path.
void PlayFile(HWND window, const DdeAction& action) {
  std::strncpy(gPlayFilePath, action.Text, sizeof gPlayFilePath - 1);
  gPlayFilePath[sizeof gPlayFilePath - 1] = 0;
  StartPlayback(window, action.From, action.To);
}

// Turns channel 1 into a folder source. A folder text of up to 4 characters, such as "D:\", keeps
// the path the slot already has. The slot is compared with INPUT_SLOTS because DeviceSlot can hold
// placeholder numbers (252..255) that would index past WavSourcePath. Monitoring starts only when
// the batch could be started.
void StartFolderBatch(HWND window, const char* folder) {
  gConfig.DeviceType[0] = WAV_FILE_FOLDER;
  const uint8_t slot = gConfig.DeviceSlot[0];
  if (std::strlen(folder) > 4 && slot < INPUT_SLOTS) {
    std::strncpy(gConfig.WavSourcePath[slot], folder, PATH_TEXT_SIZE - 1);
    gConfig.WavSourcePath[slot][PATH_TEXT_SIZE - 1] = 0;
  }
  if (StartWavFolderBatch(window, 1)) {
    gFolderBatchRunning = 1;
    StartMonitoring(window);
  }
}

// Advances the file number of the channels whose current file is exactly this path, with case
// counting. Triggering is enabled again even when no channel matches.
void AcceptHandshake(const char* path) {
  for (int c = 0; c < CHANNEL_COUNT; ++c)
    if (std::strcmp(gChannelStates[c].FilePath, path) == 0) ++gConfig.FileNumber[c];
  gTriggeringDisabled = 0;
}

void RunDdeAction(HWND window, const DdeAction& action) {
  switch (action.Kind) {
    case DDE_ACTION_NONE: break;
    case DDE_ACTION_EXIT: gExitRequested = 1; break;
    case DDE_ACTION_LOAD_CONFIG: LoadConfigurationFile(window, action.Text); break;
    case DDE_ACTION_START: StartMonitoring(window); break;
    case DDE_ACTION_STOP:
      // A remote stop is not to be undone by the watchdog.
      if (action.Number) gWatchdogRestart = 0;
      StopMonitoringSafely(window, 0);
      break;
    case DDE_ACTION_BUTTON: SetRemoteButton(window, action.Number, action.State); break;
    case DDE_ACTION_TRIGGER: TriggerChannels(action.Number); break;
    case DDE_ACTION_SPLIT: RequestFileSplit(); break;
    case DDE_ACTION_PLAY: PlayFile(window, action); break;
    case DDE_ACTION_PLAY_STOP:
      StopPlayback(window, PLAYBACK_OUTPUT_DEVICE);
      gPlaylist.Running = 0;
      break;
    // The pause state lives in the flag, the button and the menu check; all three are set here so
    // that they agree.
    case DDE_ACTION_PLAY_PAUSE:
      gPauseButtonDown = action.State;
      gMainButtons[PAUSE_BUTTON - 1].Down = action.State;
      DrawMainButton(window, PAUSE_BUTTON);
      SetMenuCheck(window, PAUSE_PLAYBACK_ITEM, action.State);
      break;
    case DDE_ACTION_PLAY_MUTE:
      gPlaybackMuted = action.State;
      SetMenuCheck(window, MUTE_PLAYBACK_ITEM, action.State);
      break;
    case DDE_ACTION_PLAYLIST_START:
      // Without a playlist window the playlist menu command runs first, and only then is the
      // playlist started.
      if (!gPlaylistWindow) HandleMenuCommand(PLAYLIST_COMMAND, 0, window);
      StartPlaylist();
      break;
    case DDE_ACTION_PLAYLIST_STOP: StopPlaylist(); break;
    case DDE_ACTION_PLAYLIST_NEXT: StartPlaylist(); break;
    case DDE_ACTION_COMMENT: WriteLogComment(action.Text); break;
    case DDE_ACTION_WAV_FOLDER: StartFolderBatch(window, action.Text); break;
    case DDE_ACTION_ALARM_ACTIONS: gAlarmActionsPending = 1; break;
    case DDE_ACTION_HANDSHAKE: AcceptHandshake(action.Text); break;
  }
}

// Runs the action now, or queues it behind the waiting ones so that the order of the
// requests holds. False when the queue is full: the client is told, nothing is dropped.
bool DispatchDdeAction(const DdeAction& action) {
  if (action.Kind == DDE_ACTION_NONE) return true;
  // An action that could run at once still waits when others are queued: "trigger" sent after a
  // waiting "start" runs after it.
  if (!IsDeferredDdeAction(action.Kind) && gDdeQueue.Count == 0) {
    RunDdeAction(gMainWindow, action);
    return true;
  }
  // Taken before the push, which raises Count. One message is enough for a whole queue, so only
  // the first entry posts it; during a drain none is needed, as the running loop also pops what is
  // added.
  const bool wasEmpty = gDdeQueue.Count == 0;
  if (!PushDdeAction(&gDdeQueue, action)) return false;
  if (wasEmpty && !gDrainingDdeQueue &&
      !PostMessageA(gMainWindow, WM_DDE_ACTIONS_PENDING, 0, 0)) {
    // The queue was empty before the push, so this discards only the action just added, and the
    // client gets a refusal for it.
    gDdeQueue.Count = 0;  // nobody would run it
    return false;
  }
  return true;
}

// The data as text, cut to 2047 characters.
void ReadDdeText(HDDEDATA data, char* text) {
  text[0] = 0;
  if (!data) return;
  char bytes[DDE_TEXT_SIZE];
  // The copied bytes need not end in a NUL, so the number actually copied is passed on as the
  // limit.
  DWORD size = DdeGetData(data, reinterpret_cast<LPBYTE>(bytes), DDE_TEXT_SIZE - 1, 0);
  CopyDdeText(text, bytes, size);
}

// The index returned is also the item number ParseDdePoke expects. Handles that could not be
// created are null and are skipped.
int FindPokeItem(HSZ item) {
  for (int i = 0; i < DDE_POKE_ITEM_COUNT; ++i)
    if (gItemNames[i] && DdeCmpStringHandles(item, gItemNames[i]) == 0) return i;
  return -1;
}

bool IsMainTopic(HSZ topic) { return topic && DdeCmpStringHandles(topic, gTopicName) == 0; }

// For pokes and executes DDEML expects status flags from the callback, not a data handle, hence
// the cast.
HDDEDATA Answer(bool served) {
  return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(served ? DDE_FACK : DDE_FNOTPROCESSED));
}

HDDEDATA AnswerRequest(UINT format, HSZ item) {
  if (format != CF_TEXT || DdeCmpStringHandles(item, gItemNames[PLAY_ITEM]) != 0) return nullptr;
  // The 16 extra bytes hold "playing " before a path of up to 2047 characters: 8 + 2047 + 1 = 2056
  // of 2064 bytes.
  char text[DDE_TEXT_SIZE + 16];
  int length = FormatPlayStatus(text, sizeof text, gPlayButtonDown, gPlayFilePath);
  // DDEML copies the text into its own object, so the local buffer may go out of scope.
  return DdeCreateDataHandle(gDdeInstance, reinterpret_cast<LPBYTE>(text),
                             static_cast<DWORD>(length), 0, gItemNames[PLAY_ITEM], CF_TEXT, 0);
}

// Poked data of any clipboard format is read as text.
HDDEDATA AnswerPoke(HSZ topic, HSZ item, HDDEDATA data) {
  int index = FindPokeItem(item);
  if (!IsMainTopic(topic) || index < 0) return Answer(false);
  DdeAction action;
  char text[DDE_TEXT_SIZE];
  ReadDdeText(data, text);
  // Dispatch happens only after a successful parse, which fills action. A positive answer means
  // accepted; a queued action has not run yet.
  return Answer(ParseDdePoke(index, text, &action) && DispatchDdeAction(action));
}

HDDEDATA AnswerExecute(HSZ topic, HDDEDATA data) {
  if (!IsMainTopic(topic)) return Answer(false);
  DdeAction action;
  char text[DDE_TEXT_SIZE];
  ReadDdeText(data, text);
  return Answer(ParseDdeExecute(text, &action) && DispatchDdeAction(action));
}

// Needs a live gDdeInstance, so it comes before DdeUninitialize. Null handles are skipped and
// freed ones set to null, which lets it also clean up after a partial start.
void FreeDdeNames() {
  HSZ* names[] = {&gServiceName, &gTopicName};
  for (HSZ* name : names)
    if (*name) DdeFreeStringHandle(gDdeInstance, *name), *name = nullptr;
  for (HSZ& item : gItemNames)
    if (item) DdeFreeStringHandle(gDdeInstance, item), item = nullptr;
}

}  // namespace

HDDEDATA CALLBACK DdeCallback(UINT type, UINT format, HCONV conversation, HSZ topic, HSZ item,
                              HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2) {
  switch (type) {
    case XTYP_CONNECT:
      // For XTYP_CONNECT the second name is the service; any topic is accepted.
      return reinterpret_cast<HDDEDATA>(
          static_cast<ULONG_PTR>(DdeCmpStringHandles(item, gServiceName) == 0 ? TRUE : FALSE));
    case XTYP_REQUEST: return AnswerRequest(format, item);
    case XTYP_POKE: return AnswerPoke(topic, item, data);
    case XTYP_EXECUTE: return AnswerExecute(topic, data);
    default: return nullptr;
  }
}

int StartDdeServer() {
  if (gDdeInstance) return 1;
  // DdeInitialize requires 0 here for a new instance. The local copy keeps gDdeInstance at 0 when
  // the call fails.
  DWORD instance = 0;
  if (DdeInitializeA(&instance, DdeCallback, APPCLASS_STANDARD, 0) != DMLERR_NO_ERROR) return 0;
  gDdeInstance = instance;
  char service[DDE_NAME_SIZE];
  FormatDdeServiceName(service, sizeof service, gInstanceNumber);
  gServiceName = DdeCreateStringHandleA(gDdeInstance, service, CP_WINANSI);
  if (!gServiceName || !DdeNameService(gDdeInstance, gServiceName, nullptr, DNS_REGISTER)) {
    FreeDdeNames();
    DdeUninitialize(gDdeInstance);
    gDdeInstance = 0;
    return 0;
  }
  gTopicName = DdeCreateStringHandleA(gDdeInstance, "main", CP_WINANSI);
  for (int i = 0; i < DDE_POKE_ITEM_COUNT; ++i)
    gItemNames[i] = DdeCreateStringHandleA(gDdeInstance, DDE_POKE_ITEMS[i], CP_WINANSI);
  gDdeQueue = DdeActionQueue{};
  return 1;
}

void StopDdeServer() {
  if (!gDdeInstance) return;
  FreeDdeNames();
  DdeUninitialize(gDdeInstance);  // also ends the service registration
  gDdeInstance = 0;
  // Waiting actions are dropped; a pending message still on its way then finds nothing to pop.
  gDdeQueue = DdeActionQueue{};
}

void RunPendingDdeActions(HWND window) {
  // An action that pumps messages (a message box) lets this run again: the outer run goes on.
  if (gDrainingDdeQueue) return;
  gDrainingDdeQueue = true;
  DdeAction action;
  // Each action is copied out of the queue before it runs, so requests arriving meanwhile can be
  // added behind it and are run by this same loop.
  while (PopDdeAction(&gDdeQueue, &action)) {
    RunDdeAction(window, action);
    // An action may have destroyed the window; the next one must not run on a dead handle.
    if (!IsWindow(window)) break;
  }
  gDrainingDdeQueue = false;
}
