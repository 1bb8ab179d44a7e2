/*
 * Puts the file name, dXML, control output, trigger calibration and play mode settings back to
 * their defaults by assigning straight into the shared global records. The public functions do not
 * call each other, so they can run in any order. Fields they do not name keep their values.
 */
#include "settings/block_defaults.h"

#include <cstring>

#include "settings/call_settings.h"
#include "settings/field_records.h"
#include "settings/settings_blocks.h"

namespace {

// N is taken from the array's type, so a longer text is cut to N - 1 characters and the result is
// always terminated; a plain char pointer does not compile here.
template <size_t N>
void SetText(char (&field)[N], const char* text) {
  const size_t length = strnlen(text, N - 1);
  std::memcpy(field, text, length);
  field[length] = '\0';
}

}  // namespace

void ApplyFileNameDefaults() {
  FileNameSettings& f = gFileNameSettings;
  SetText(f.prefix, "T");
  SetText(f.subfolderprefix, "B");
  f.digits = 7;
  f.subfolderdigits = 3;
  f.time = 1;
  f.track = 1;
  f.sourcefile = 1;
  f.prefixonly = 1;
  f.spaceconvert = 1;
  f.incsubfolderno = 1;
  f.channelname = 0;
  f.datetime = 0;
  f.gps = 0;
  f.compact = 0;
  f.reset = 0;
  f.copyfiles = 0;
  f.PromptForFilename = 0;
  f.prefixwithspace = 0;
  f.keep = 0;
  f.subfolders = 0;
  f.resettrackfornewsubfolder = 0;
  f.subfoldernumber = 0;
  f.ratbatchmode = 0;
  f.playfile = 0;
  f.closefiles = 0;
  // The folder batch's own two options go with the file name settings; they are not saved.
  gWavFolderBatch.CancelAtFirstTrigger = 0;
  gWavFolderBatch.SkipConfirmation = 0;
}

void ResetDxmlSettings() {
  gDxml.StructureFile[0] = '\0';
  gDxml.Flags = DxmlFlags::HISTORY;
  gDxml.WindowX = -1;
  gDxml.WindowY = -1;
  gDxml.RecordCount = 0;
  gDxml.CurrentRecord = 0;
  gDxml.RecordWindow = nullptr;
  gDxml.FieldCount = 1;
  gDxml.WaitingForInput = 0;
}

void ResetControlOutputSettings() {
  gCtrlOutSettings.action = CTRL_OUT_NONE;
  gCtrlOutSettings.flags = 0;
  gCtrlOutSettings.start[0] = '\0';
  gCtrlOutSettings.end[0] = '\0';
  gCtrlOutSettings.wlzhtrgmode = 0;
  gControlOutputState = 0;
  gControlOutputPrevious = 0;
  // The lines belong to the NI-DAQmx record, so clearing gCtrlOutSettings alone would leave the
  // old ones.
  SetText(gNiDaqmxSettings.DoLines, "Dev1/port0");
}

void SetTriggerCalibrationDefaults(int preset) {
  // Cleared before the preset is looked at, so it is off even for a number with no branch below.
  gTrgCalTakeMax = 0;
  if (preset == 0) {
    gTrgCalLevel = 0.0f;
    gTrgCalRef = 0.0f;
    gTrgCalMode = 0;
  } else if (preset == 1) {
    gTrgCalLevel = 37.0f;
    gTrgCalRef = 92.0f;
    gTrgCalMode = 1;
  }
}

void SetPlayModeDefaults() {
  PlayModeSettings& m = gPlayModeSettings;
  m.PlayButton = 0;
  m.Echo = 0;
  m.DisableTrigger = 0;
  m.PlayDioNeg = 0;
  m.ExtMuteNeg = 0;
  m.ExtPauseNeg = 0;
  m.SeamlessLoop = 0;
  m.ExtTrigger = 0;
  m.ExtMute = 0;
  m.ExtPause = 0;
  m.CreateLogFile = 1;
}
