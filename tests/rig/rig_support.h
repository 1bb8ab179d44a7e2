// What a Windows test under the rig (tools/rig) uses: the sound feeder behind the default
// waveIn device, the recorder of what waveOut plays, and the prefix's regional settings.
// Needs the environment that tools/rig/start prints (scripts/run-wine and ctest give it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

const int RIG_SAMPLE_RATE = 48000;  // the rig's source and sink: 16-bit stereo at this rate

// Sends one command to the feeder and waits until it has taken effect, e.g.
// "feed sine 1000 10000", "feed file C:\x.wav loop", "feed silence", "sink record C:\out.raw",
// "sink stop", "status". Returns the reply ("ok ..." or "error ..."), "" when nobody answers.
std::string SendRigSoundCommand(const std::string& command, unsigned timeoutMs = 5000);
// The same through the command file base + ".cmd" in the feeder's folder (FindRigSoundControlFolder).
std::string SendRigCommandFile(const std::string& base, const std::string& command, unsigned timeoutMs);
std::string FindRigSoundControlFolder();

// True when the reply of SendRigSoundCommand reports success.
bool IsRigReplyOk(const std::string& reply);

// A Unix path (as the rig's environment variables hold them) as this program opens it.
std::string ConvertToWindowsPath(const std::string& unixPath);

// A Windows path as Unix programs outside Wine open it; "" when Wine cannot say.
std::string UnixPathOf(const std::string& windowsPath);

// Starts a Unix shell command outside Wine (in folder, when given) and waits up to waitMs for it
// (0: not at all; Wine may give no handle of it, then the caller watches for its effect). False
// (GetLastError tells why) if it did not start, after a few tries.
bool RunUnixShell(const std::string& command, unsigned waitMs, const std::string& folder = "");

// Sets the user's decimal separator the way the regional settings dialog does: the registry
// (read by programs started later), this program's locale data, and a WM_SETTINGCHANGE to
// running programs. Tests that change it have a rig to themselves (tolvane_own_rig) and set
// "." back.
bool SetRegionalDecimalSeparator(const char* separator);

// Interleaved samples of a file the sink recorder wrote ("sink record"); false if unreadable.
bool ReadRigSinkRecording(const std::string& path, std::vector<int16_t>* samples);

// Copies the palette and contrast files that the build puts beside the program (*.pal, *.grd)
// from programFolder to folder (both ending in '\'), so that a copy of the program started
// there finds them. Returns the files copied.
int CopyDisplayTableFiles(const std::string& programFolder, const std::string& folder);

// Ends a program the test started (terminated when it still runs), waits up to waitMs for it
// and closes its handles; the record is emptied. Nothing when it holds no process.
struct _PROCESS_INFORMATION;
void EndStartedProgram(_PROCESS_INFORMATION* info, unsigned waitMs);

// Starts a program of the test in folder (a default STARTUPINFO) inside the test's job, which
// ends every process in it when the test process ends, also when the test is killed on a
// time-out: a program left running would make the next test's program a second instance.
bool StartTestProcess(const std::string& program, const std::string& commandLine, const std::string& folder,
                      _PROCESS_INFORMATION* info);
// Puts a process the test started another way (e.g. through a Unix shell) into that job.
// The handle needs PROCESS_SET_QUOTA and PROCESS_TERMINATE access.
bool AdoptTestProcess(void* process);
