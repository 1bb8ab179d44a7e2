/*
 * Puts the built-in defaults into a configuration record and the global settings. WalkConfigKeys
 * calls ApplyKeyDefault back for the configuration keys, with a DefaultsTarget naming the record
 * and an optional section. Texts, and values set without the key table, are then written by hand.
 */
#include "legacy/settings/defaults.h"

#include <cstring>

#include "legacy/common/text_utils.h"
#include "legacy/settings/channel_marks.h"
#include "legacy/settings/config_keys.h"
#include "legacy/settings/configuration.h"
#include "legacy/settings/control_output_state.h"
#include "legacy/settings/name_rules.h"
#include "legacy/settings/playlist_state.h"

namespace {

// About 0.6 s, given to all eleven slots.
constexpr float DEFAULT_BUFFERED_TIME = 3 * 0.2f;

struct DefaultsTarget {
  Configuration* Record;
  const char* Section;  // only keys of this section, or all when null
};

void ApplyKeyDefault(const ConfigKey& key, int outer, int inner, void* context) {
  auto* target = static_cast<DefaultsTarget*>(context);
  // The defaults fetched below are numbers, so text keys are passed over here and their fields
  // must be set by the callers.
  if (key.Store == STORE_TEXT || (key.Flags & (KEY_KEEPS_VALUE | KEY_LOAD_ONLY))) return;
  if (target->Section && std::strcmp(key.Section, target->Section) != 0) return;
  void* field = GetConfigKeyField(key, outer, inner, target->Record);
  // The default comes as a double and is narrowed to the field's own type; a store of the wrong
  // width would spill into the neighbouring array entry.
  const double value = GetConfigKeyDefault(key, outer, inner);
  switch (key.Store) {
    case STORE_BYTE:
      *static_cast<uint8_t*>(field) = static_cast<uint8_t>(value);
      break;
    case STORE_SHORT:
      *static_cast<int16_t*>(field) = static_cast<int16_t>(value);
      break;
    case STORE_WIDE:
      *static_cast<int64_t*>(field) = static_cast<int64_t>(value);
      break;
    case STORE_FLOAT:
      *static_cast<float*>(field) = static_cast<float>(value);
      break;
    default:
      *static_cast<int32_t*>(field) = static_cast<int32_t>(value);
      break;
  }
}

}  // namespace

// The walk skips texts, so the prefix needs its own call.
void ResetFileNameOptions() {
  DefaultsTarget target{&gConfig, "FileNameMode"};
  WalkConfigKeys(ApplyKeyDefault, &target);
  FormatDefaultFileNamePrefix(0, gFileNameSettings.Prefix, sizeof gFileNameSettings.Prefix);
}

void ResetControlOutputSettings() {
  gCtrlOutSettings.Action = CTRL_OUT_NONE;
  gCtrlOutSettings.Flags = 0;
  gCtrlOutSettings.Start[0] = 0;
  gCtrlOutSettings.End[0] = 0;
  // Masks stays as it is, because a monitoring start sets it anew.
  gControlOutputs.State = 0;
  gControlOutputs.Previous = 0;
}

void ApplyConfigurationDefaultsTo(Configuration* record, const char* documentsFolder) {
  DefaultsTarget target{record, nullptr};
  WalkConfigKeys(ApplyKeyDefault, &target);
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
    FormatDefaultChannelName(channel, record->Name[channel], sizeof record->Name[channel]);
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    record->BufferedTime[slot] = DEFAULT_BUFFERED_TIME;
    record->WavSourcePath[slot][0] = 0;
  }
  CopyText(record->BaseDirectory, sizeof record->BaseDirectory, documentsFolder);
  CopyText(gPlaybackLogPath, sizeof gPlaybackLogPath, documentsFolder);
  // Appended without a separator, so documentsFolder has to end in a backslash.
  AppendText(gPlaybackLogPath, sizeof gPlaybackLogPath, "playback.log");
  gPlaylistSettings.PlaylistFile[0] = 0;
  ResetFileNameOptions();
  ResetControlOutputSettings();
  std::memset(gChannelButtonStates, 0, sizeof gChannelButtonStates);
  gPlaylist.Running = 0;
  // -1 stands for no channel, as 0 is the first one.
  gLastRecordedChannel = -1;
  gDialogChannel = 0;
  gSelectedDeviceSlot = 0;
}

// Looks at gConfig alone: defaults put into another record are not checked here.
void EnsureActiveChannel() {
  for (int channel = 0; channel < CHANNEL_COUNT; ++channel)
    if (gConfig.Active[channel] == 1) return;
  gConfig.Active[0] = 1;
}
