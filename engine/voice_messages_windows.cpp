/*
 * Fills the shared sound table from disk and plays its images, or numbers joined from them,
 * asynchronously. LoadVoiceMessages has to run before either play function can find a sound, and
 * FreeVoiceMessages ends their use.
 */
#include "engine/voice_messages_windows.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <vector>

#include "engine/voice_messages.h"
#include "settings/folders.h"

namespace {

// A word is a second or two; anything far larger is not a word file.
constexpr LONGLONG VOICE_FILE_LIMIT = 16 * 1024 * 1024;
// With SND_ASYNC the call returns while the image is still being read, so the memory must stay
// unchanged until playback ends.
constexpr DWORD PLAY_FLAGS = SND_MEMORY | SND_ASYNC | SND_NODEFAULT | SND_NOWAIT;

}  // namespace

uint8_t* LoadVoiceFile(const char* word) {
  char path[2048];
  GetProgramFolder(path, sizeof path);
  const size_t used = strlen(path);
  // A result as large as the remaining space means the path was cut, so it is not opened.
  if (std::snprintf(path + used, sizeof path - used, "messages\\%s.wav", word) >= static_cast<int>(sizeof path - used))
    return nullptr;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size{};
  std::vector<uint8_t> bytes;
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= VOICE_FILE_LIMIT) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) read = 0;
    bytes.resize(read);
  }
  CloseHandle(file);
  // A failed read or refused size leaves bytes empty, which MakeVoiceImage answers with null.
  return MakeVoiceImage(bytes.data(), bytes.size());
}

void LoadVoiceMessages() {
  if (!AllocateVoiceBuffers()) return;
  for (uint8_t slot : VOICE_LOAD_ORDER) {
    FreeVoiceImage(gMemorySounds[slot]);
    gMemorySounds[slot] = LoadVoiceFile(VoiceWordOfSlot(slot));
  }
}

int PlayVoiceSound(int slot, int noStop) {
  if (slot < 0 || slot >= VOICE_SLOT_COUNT || !gMemorySounds[slot]) return 0;
  const DWORD flags = PLAY_FLAGS | (noStop ? SND_NOSTOP : 0);
  return PlaySoundA(reinterpret_cast<LPCSTR>(gMemorySounds[slot]), nullptr, flags) ? 1 : 0;
}

int PlayMemorySound(const char* text, int whole) {
  const uint8_t* message = BuildNumberMessage(text, whole);
  if (!message) return 0;
  // SND_NOSTOP makes the call fail while another sound plays; the buffer index then stays, and the
  // next number reuses this buffer.
  if (!PlaySoundA(reinterpret_cast<LPCSTR>(message), nullptr, PLAY_FLAGS | SND_NOSTOP)) return 0;
  SwitchVoiceBuffer();
  return 1;
}

void FreeVoiceMessages() {
  // PlaySound reads the image while it plays.
  PlaySoundA(nullptr, nullptr, 0);
  ReleaseVoiceMemory();
}
