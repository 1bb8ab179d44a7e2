/*
 * Moves the configuration between its fields and a profile file by walking one key table in both
 * directions, with the file reached through the functions in ProfileAccess. Loading drops the
 * command line's base directory, so the second command line pass must come after it.
 */
#include "legacy/settings/config_file.h"

#include "legacy/common/text_utils.h"
#include "legacy/settings/command_line.h"
#include "legacy/settings/config_keys.h"
#include "legacy/settings/configuration.h"

namespace {

constexpr int TEXT_BUFFER_SIZE = 255;  // texts of the file are read at most 254 characters long

// PreviousFound tells whether the last key actually read had a value.
struct LoadState {
  const ProfileAccess* Access;
  bool PreviousFound;
};

void LoadKey(const ConfigKey& key, int outer, int inner, void* context) {
  auto* state = static_cast<LoadState*>(context);
  if (key.Flags & KEY_SAVE_ONLY) return;
  // A skipped key leaves PreviousFound alone, so a run of dependent keys is skipped as a whole.
  if ((key.Flags & KEY_NEEDS_PREVIOUS) && !state->PreviousFound) return;
  char name[64];
  BuildConfigKeyName(key, outer, inner, name, sizeof name);
  char buffer[PATH_SIZE];
  const int size = key.Format == FORMAT_TEXT_DIRECT ? static_cast<int>(key.Size) : TEXT_BUFFER_SIZE;
  const int length = state->Access->Read(state->Access->File, key.Section, name, buffer, size);
  state->PreviousFound = length > 0;
  // A missing or empty value leaves the field as it was before loading.
  if (length > 0) StoreConfigKeyText(key, outer, inner, buffer);
  // Happens even when nothing was read, so the file then receives the field's present value.
  if (key.Flags & KEY_WRITTEN_BACK) {
    char value[PATH_SIZE + 2];
    FormatConfigKeyValue(key, outer, inner, value, sizeof value);
    state->Access->Write(state->Access->File, key.Section, name, value);
  }
}

void SaveKey(const ConfigKey& key, int outer, int inner, void* context) {
  auto* access = static_cast<const ProfileAccess*>(context);
  if (key.Flags & KEY_LOAD_ONLY) return;
  char name[64];
  BuildConfigKeyName(key, outer, inner, name, sizeof name);
  char value[PATH_SIZE + 2];
  // Keeps a folder given on the command line out of the file.
  if (key.Flags & KEY_FOLDER)
    CopyText(value, sizeof value,
             GetBaseDirectoryToSave(static_cast<const char*>(GetConfigKeyField(key, outer, inner, nullptr))));
  else
    FormatConfigKeyValue(key, outer, inner, value, sizeof value);
  access->Write(access->File, key.Section, name, value);
}

}  // namespace

void LoadConfigurationKeys(const ProfileAccess& access) {
  LoadState state{&access, false};
  WalkConfigKeys(LoadKey, &state);
  // The loaded base directory is the one this run works in, whatever the command line said.
  ForgetCommandLineBaseDirectory();
}

void SaveConfigurationKeys(const ProfileAccess& access) {
  // The walk takes an untyped, non-const context; SaveKey restores the const.
  WalkConfigKeys(SaveKey, const_cast<ProfileAccess*>(&access));
}
