// The order in which the configuration file's keys are saved, written out from the file's
// description (not from the program's key table), as section and key name pairs.
#pragma once
#include <string>
#include <utility>
#include <vector>

using KeyList = std::vector<std::pair<std::string, std::string>>;

// The order of the saver, written out from the file's description.
inline KeyList ExpectedSaveOrder() {
  KeyList keys;
  // Entries are only ever appended, so the order of the calls below is the order of the returned
  // list; moving a call changes the expected order.
  auto add = [&](const std::string& section, const std::string& key) { keys.emplace_back(section, key); };
  const char* channelKeys[] = {"active", "name",  "id",       "typech",   "deviceid",  "channel",
                               "gain",   "triggertype", "toggle", "filenumber", "fpegel", "energy",
                               "frange", "entropyb", "entropy", "increment", "fu", "fo",
                               "pretrigger", "mint", "minst", "fhold"};
  // "channel" is in both tables, so channel0 occurs twice and only the section tells the two
  // apart.
  const char* monitorKeys[] = {"mode", "device", "channel", "decimation", "fd", "bandwidth",
                               "center", "delay", "over", "sayf", "startstop", "timeconstant"};
  // The two sections alternate channel by channel: active0 to fhold0, mode0 to timeconstant0, then
  // active1. With 22 + 12 keys for each of 8 channels, monfilter follows at index 272.
  for (int c = 0; c < 8; ++c) {
    for (const char* key : channelKeys) add("Configuration", key + std::to_string(c));
    for (const char* key : monitorKeys) add("Monitor", key + std::to_string(c));
  }
  for (const char* key : {"monfilter", "bmoninterval", "moninterval"}) add("Monitor", key);
  const char* slotKeys[] = {"fAbtast", "devbuffer", "nbrwavehdr", "type", "format",
                            "diff", "outtype", "outdeviceid", "outfAbtast", "outformat"};
  // The slot is the outer loop, so all ten keys of slot 0 come before fAbtast1. The last slot has
  // a two-digit suffix, as in type10.
  for (int s = 0; s < 11; ++s)
    for (const char* key : slotKeys) add("Configuration", key + std::to_string(s));
  for (const char* key : {"disprangewaveform", "disprangeamplitude", "disprangespectrogram",
                          "dispspectrogramcontrast", "enlarge", "fftlength", "autotransfer",
                          "autotransferwait", "total", "triggerand", "triggerandnot", "bAutoStart",
                          "bAutoStartPlay", "ShutDown_enable", "ShutDown_min", "ShutDown_hour",
                          "display", "basedirectory"})
    add("Configuration", key);
  // This one key stands between two runs of Configuration keys, so those runs can't be merged.
  add("Record", "Enable");
  for (const char* key : {"timer", "timerunit", "diodevice"}) add("Configuration", key);
  for (const char* key : {"playbutton", "echo", "disabletrigger", "exttrg"}) add("PlayMode", key);
  // Both indices are single digits joined without a separator, p first: dfrom00, dto00, up to
  // enable76. That makes 8 * 7 * 7 = 392 keys.
  for (int p = 0; p < 8; ++p)
    for (int r = 0; r < 7; ++r)
      for (const char* key : {"dfrom", "dto", "hfrom", "hto", "mfrom", "mto", "enable"})
        add("Configuration", key + std::to_string(p) + std::to_string(r));
  // From here key names such as "channels", "enable" and "save" repeat under different sections,
  // so a key name alone does not identify an entry.
  add("MultiChannelSoundcard", "channels");
  add("MultiChannelSoundcard", "simulatesingle");
  add("NOWaveformatExtensible", "channels");
  add("autotransfer_allchannels", "enable");
  add("resetbuttons", "enable");
  add("TrackFrequency", "enable");
  add("WLZPlayerMode", "enable");
  add("Grid", "enable");
  add("MaxFileSize", "minutes");
  add("Comment", "save");
  add("CommentTimeStamp", "save");
  for (const char* key : {"loop", "random", "stop", "delay", "delayrandom", "dt1", "dt2"})
    add("Playlist", key);
  for (const char* key : {"prefix", "datetime", "track", "digits", "PromptForFilename", "prefixonly", "keep"})
    add("FileNameMode", key);
  // Kept apart from the other Playlist keys because the FileNameMode keys come between them.
  add("Playlist", "file");
  for (const char* key : {"action", "flags", "start", "end"}) add("CtrlOut", key);
  // 833 entries in all.
  return keys;
}
