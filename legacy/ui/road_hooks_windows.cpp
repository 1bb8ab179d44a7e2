/*
 * Connects the block road to Win32 through the gRoadHooks table. InstallWindowsRoadHooks fills the
 * table, after which the road calls back here for the clock, playback and the status line of a
 * channel, which is painted directly into gMainWindow. Message boxes are kept out of the hooks:
 * the road notes reports and holds closed recordings, and ShowRoadReports works both off later,
 * guarded by gShowingReports against being entered twice.
 */
#include "legacy/ui/road_hooks_windows.h"

#include <cstdio>
#include <cstring>

#include "legacy/common/program_windows.h"
#include "legacy/common/text_utils.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/device_state.h"
#include "legacy/engine/digital_inputs.h"
#include "legacy/engine/display_layout.h"
#include "legacy/engine/held_recordings.h"
#include "legacy/engine/monitor_records.h"
#include "legacy/engine/pending.h"
#include "legacy/engine/road_hooks.h"
#include "legacy/playback/pending.h"
#include "legacy/settings/config_file_windows.h"
#include "legacy/settings/configuration.h"
#include "legacy/ui/drawing_objects.h"
#include "legacy/engine/voice_output.h"
#include "legacy/ui/dde_client.h"
#include "legacy/ui/file_name_dialogs.h"
#include "resources/ines/resource.h"

namespace {

// The X values are offsets from gStripLeft, except METER_FROM_RIGHT, which is measured back from
// the strip's right edge.
constexpr int STATUS_TEXT_X = 93;
constexpr int FILE_TEXT_X = 147;
constexpr int LAMP_LEFT = 131;
constexpr int LAMP_SIZE = 10;
constexpr int METER_FROM_RIGHT = 100;
constexpr COLORREF HOLD_LAMP_COLOUR = RGB(255, 64, 0);
constexpr COLORREF BACKGROUND_GREY = RGB(192, 192, 192);
// Text is drawn opaque, so writing blanks wipes what stood there before.
constexpr char BLANKS_16[] = "                ";
constexpr char BLANKS_17[] = "                 ";

// True while ShowRoadReports runs. Its boxes pump messages, which can lead to a second call before
// the first has ended.
bool gShowingReports;

LocalDateTime WindowsLocalNow() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // The fields are filled by position; wMonth counts from 1, and the weekday and milliseconds are
  // left out.
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

void TransferToAnalysisProgram(void* window, const char* path) {
  PokeAnalysisProgram(static_cast<HWND>(window), path, "openfile");
}

// The prompt is a dialog: the recording is held (held_recordings.h) until the road has
// returned.
void QueueFileNamePrompt(int) {}

// Overwrites gPlayFilePath, so the echoed recording also becomes the file that a later Play start
// uses.
void PlayRecordingEcho(const char* path) {
  CopyText(gPlayFilePath, sizeof gPlayFilePath, path);
  StartPlayback(gMainWindow);
}

void PutText(HDC context, int x, int y, const char* text) {
  TextOutA(context, x, y, text, static_cast<int>(std::strlen(text)));
}

// Each call needs a matching EndTextDrawing with the same context and font, which puts the old
// font back and releases the context. The font handed out is null when gTextFont is not set.
HDC BeginTextDrawing(HGDIOBJ* oldFont) {
  HDC context = GetDC(gMainWindow);
  *oldFont = gTextFont ? SelectObject(context, gTextFont) : nullptr;
  SetBkColor(context, BACKGROUND_GREY);
  SetBkMode(context, OPAQUE);
  SetTextColor(context, RGB(0, 0, 0));
  return context;
}

void EndTextDrawing(HDC context, HGDIOBJ oldFont) {
  if (oldFont) SelectObject(context, oldFont);
  ReleaseDC(gMainWindow, context);
}

// Paints the status text, the file name with its length, and the lamp of one channel. With holding
// 0 the file field is wiped and the lamp erased. Before the main window exists nothing is drawn.
void DrawChannelStatus(int channel, const char* status, int holding) {
  if (!gMainWindow) return;
  const ChannelState& state = gChannels[channel];
  HGDIOBJ oldFont;
  HDC context = BeginTextDrawing(&oldFont);
  const int y = state.DisplayY - 17;
  PutText(context, gStripLeft + STATUS_TEXT_X, y, status);
  if (holding) {
    // The remainder keeps the slot number below SLOT_COUNT, the size of the rate table it indexes.
    const int32_t rate = gConfig.ActualSampleRate[gConfig.DeviceSlot[channel] % SLOT_COUNT];
    // SamplesWritten counts the samples of all file channels together: 441000 samples at 44100 Hz
    // in a two-channel file give 5.0 s. A rate of 0 shows 0.0 s instead of dividing by it.
    const double seconds = rate > 0 ? static_cast<double>(state.SamplesWritten) / rate / GetRecordingFileChannels(channel) : 0;
    char text[PATH_SIZE + 32];
    std::snprintf(text, sizeof text, "%s (%.1f s)", state.FilePath + GetFileNameOffset(state.FilePath), seconds);
    PutText(context, gStripLeft + FILE_TEXT_X, y, text);
  } else {
    PutText(context, gStripLeft + FILE_TEXT_X, y, BLANKS_16);
    // The file name of the last recording goes up to the level meter.
    RECT field = {gStripLeft + FILE_TEXT_X, state.DisplayY - 14, gStripLeft + gStripWidth - METER_FROM_RIGHT - 2,
                  state.DisplayY - 1};
    // The field runs from 147 to the strip width less 102, so a strip of 249 pixels or less has no
    // field to wipe.
    if (field.right > field.left) FillRect(context, &field, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  }
  // Only the outline is drawn, with a null brush; drawing it in the background grey makes the lamp
  // disappear.
  HPEN pen = CreatePen(PS_SOLID, 0, holding ? HOLD_LAMP_COLOUR : BACKGROUND_GREY);
  HGDIOBJ oldPen = SelectObject(context, pen);
  HGDIOBJ oldBrush = SelectObject(context, GetStockObject(NULL_BRUSH));
  // Rectangle leaves out its right and bottom edge, so the extra 1 gives an outline 11 pixels wide
  // and high.
  Rectangle(context, gStripLeft + LAMP_LEFT, state.DisplayY - 14, gStripLeft + LAMP_LEFT + LAMP_SIZE + 1,
            state.DisplayY - 14 + LAMP_SIZE + 1);
  // The old objects go back first, because a pen must not be deleted while it is selected into a
  // context.
  SelectObject(context, oldBrush);
  SelectObject(context, oldPen);
  DeleteObject(pen);
  EndTextDrawing(context, oldFont);
}

void DrawTriggerSourceEvent(int channel, int event) {
  if (!gMainWindow) return;
  HGDIOBJ oldFont;
  HDC context = BeginTextDrawing(&oldFont);
  PutText(context, gStripLeft + STATUS_TEXT_X, gChannels[channel].DisplayY - 17, event ? "EVENT" : BLANKS_17);
  EndTextDrawing(context, oldFont);
}

// The fallback is shown when the string table has no text for the id.
void ShowStringBox(HWND window, UINT id, const char* fallback) {
  char text[256];
  if (LoadStringA(gInstance, id, text, sizeof text) <= 0) CopyText(text, sizeof text, fallback);
  MessageBoxA(window, text, MESSAGE_CAPTION, MB_OK);
}

}  // namespace

// Channel 2 writes the key "filenumber2". The value comes from gConfig, so the new number must be
// stored there before the call.
void SaveFileNumberKey(int channel) {
  char key[32];
  std::snprintf(key, sizeof key, "filenumber%i", channel);
  WriteConfigurationFlag(key, gConfig.FileNumber[channel]);
}

void InstallWindowsRoadHooks() {
  // The reset comes first, since it would otherwise undo the entries set below.
  ResetRoadHooks();
  gRoadHooks.LocalNow = WindowsLocalNow;
  gRoadHooks.ReadDigitalInputs = ReadDigitalInputs;
  gRoadHooks.RunControlOutputAction = RunControlOutputAction;
  gRoadHooks.TransferToAnalysisProgram = TransferToAnalysisProgram;
  gRoadHooks.SaveFileNumberKey = SaveFileNumberKey;
  gRoadHooks.PlayStartStopSound = PlayStartStopSound;
  gRoadHooks.PlayOverloadSound = PlayOverloadSound;
  gRoadHooks.PromptForFileName = QueueFileNamePrompt;
  gRoadHooks.PlayRecordingEcho = PlayRecordingEcho;
  gRoadHooks.DrawChannelStatus = DrawChannelStatus;
  gRoadHooks.DrawTriggerSourceEvent = DrawTriggerSourceEvent;
}

void ShowRoadReports(HWND window) {
  if (gShowingReports) return;
  gShowingReports = true;
  // A box's message loop runs more blocks: what they note is shown in the next turn.
  for (uint32_t reports; (reports = TakeRoadReports()) != 0;) {
    // One value can carry several report bits; their boxes appear one after another in the order
    // of these tests.
    if (reports & REPORT_CANNOT_CREATE_WAV) ShowStringBox(window, IDS_CANNOT_CREATE_WAV, "Unable to create WAV file!");
    if (reports & REPORT_WRITE_FAILED) ShowStringBox(window, IDS_DISK_FULL, "An error occured while writing data. Disk full?");
    if (reports & REPORT_DIGITAL_INPUTS)
      MessageBoxA(window, GetDigitalInputReportText(), MESSAGE_CAPTION, MB_OK | MB_ICONINFORMATION);
    if (reports & REPORT_WAV_UNREADABLE)
      MessageBoxA(window, "The specified .wav file can not be read!", ERROR_CAPTION, MB_OK | MB_ICONWARNING);
    if (reports & REPORT_MONITOR_OUTPUT)
      MessageBoxA(window, "The output device of the acoustic monitor can not be opened!", MESSAGE_CAPTION,
                  MB_OK | MB_ICONINFORMATION);
    if (reports & REPORT_DDE_NO_SERVER) {
      char text[256];
      if (LoadStringA(gInstance, IDS_DDE_NO_RESPONSE, text, sizeof text) <= 0)
        CopyText(text, sizeof text, "DDE server does not respond!");
      // With a null caption MessageBox uses its default title, "Error".
      MessageBoxA(window, text, nullptr, MB_OK | MB_ICONWARNING);
    }
    if (reports & REPORT_PALETTE_MISSING) MessageBoxA(window, "gray.pal not found!", MESSAGE_CAPTION, MB_OK);
    if (reports & REPORT_CONTRAST_MISSING) MessageBoxA(window, "char1.grd not found!", MESSAGE_CAPTION, MB_OK);
  }
  // Recording goes on while a prompt is open; what closes meanwhile waits for the next one.
  while (CountHeldRecordings() > 0) {
    // The setting is read again on each turn, so switching it off while a prompt is open finishes
    // the remaining recordings without asking. With prompts on, the loop ends only when the count
    // of held recordings reaches 0.
    if (!gFileNameSettings.PromptForFilename) {
      FinishAllHeldRecordings(window);
      break;
    }
    ShowFileNamePrompt(window);
  }
  gShowingReports = false;
}
