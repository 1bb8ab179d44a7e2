/*
 * Fills the word slots from disk and plays either one slot as it is or a number composed into a
 * buffer. LoadVoiceMessages has to run first: without it the buffers and slots are empty and the
 * play functions return 0. Sounds play asynchronously straight from memory, so the bytes handed to
 * PlaySoundA have to stay in place until the sound ends.
 */
#include "legacy/engine/voice_output.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <string>

#include "legacy/common/folders.h"
#include "legacy/engine/channel_state.h"
#include "legacy/engine/voice_messages.h"

namespace {

std::vector<uint8_t> gVoiceBuffers[2];
int gNextVoiceBuffer;

constexpr DWORD MEMORY_SOUND = SND_ASYNC | SND_MEMORY | SND_NODEFAULT;

}  // namespace

std::vector<uint8_t> LoadVoiceFile(const char* word) {
  char folder[MAX_PATH];
  GetProgramFolder(folder, sizeof folder);
  const std::string path = std::string(folder) + "messages\\" + word + ".wav";
  std::vector<uint8_t> file;
  FILE* handle = std::fopen(path.c_str(), "rb");
  if (!handle) return file;
  uint8_t header[VOICE_HEADER_BYTES];
  // Stays -1 when the header is short or the seek fails, which then counts as a refused file.
  long fileBytes = -1;
  if (std::fread(header, 1, sizeof header, handle) == sizeof header && std::fseek(handle, 0, SEEK_END) == 0)
    fileBytes = std::ftell(handle);
  // The header is checked against the file's length before anything is read into the slot.
  const size_t used = fileBytes > 0 ? CheckVoiceFile(header, static_cast<size_t>(fileBytes)) : 0;
  if (used && std::fseek(handle, 0, SEEK_SET) == 0) {
    file.assign(used, 0);
    // The check is repeated on the bytes now in the slot, as the header has been read a second
    // time. A short read empties the slot instead of leaving zeros at its end.
    if (std::fread(file.data(), 1, used, handle) != used || !CheckVoiceFile(file.data(), used)) file.clear();
  }
  std::fclose(handle);
  return file;
}

void LoadVoiceMessages() {
  // Buffers that exist are kept, so a repeated load does not touch a message being played from
  // them.
  for (std::vector<uint8_t>& buffer : gVoiceBuffers)
    if (buffer.empty()) buffer.assign(VOICE_BUFFER_BYTES, 0);
  for (int slot = 0; slot < VOICE_SLOTS; ++slot) {
    const std::string word = GetVoiceSlotWord(slot);
    gVoiceSlots[slot] = word.empty() ? std::vector<uint8_t>() : LoadVoiceFile(word.c_str());
  }
}

int PlayMemorySound(const char* text, int whole) {
  std::vector<uint8_t>& buffer = gVoiceBuffers[gNextVoiceBuffer];
  if (buffer.empty()) return 0;
  // A buffer that may still be playing is not written: the other one takes the next message.
  if (ComposeVoiceMessage(text, whole, buffer.data(), static_cast<int>(buffer.size())) <= 0) return 0;
  // With SND_NOSTOP the call fails while another sound plays, and the message is dropped, not
  // queued.
  if (!PlaySoundA(reinterpret_cast<LPCSTR>(buffer.data()), nullptr, MEMORY_SOUND | SND_NOSTOP | SND_NOWAIT))
    return 0;
  // Switched only after a successful start; after a failure the same buffer is free to be composed
  // again.
  gNextVoiceBuffer ^= 1;
  return 1;
}

int PlayVoiceSlot(int slot, int noStop) {
  if (slot < 0 || slot >= VOICE_SLOTS || gVoiceSlots[slot].empty()) return 0;
  const DWORD flags = MEMORY_SOUND | (noStop ? SND_NOSTOP : 0);
  return PlaySoundA(reinterpret_cast<LPCSTR>(gVoiceSlots[slot].data()), nullptr, flags) ? 1 : 0;
}

void PlayStartStopSound(int channel) {
  // The recording state is read at the time of the call, so it has to be set before the sound is
  // asked for. A channel out of range counts as not open and gets the stop word.
  const bool open = channel >= 0 && channel < CHANNEL_COUNT && gChannels[channel].RecordingOpen;
  PlayVoiceSlot(open ? VOICE_START : VOICE_STOP, 0);
}

int PlayOverloadSound(int) { return PlayVoiceSlot(VOICE_OVERLOAD, 1); }
