/*
 * Gives the control-output tests a main window, text file helpers and sessions with the NI-DAQmx
 * simulator. The window hands wave and DDE messages to the program's own handlers, so those run
 * only while a test pumps messages. A session writes its script, sets the environment and then
 * loads the driver; afterwards the simulator's log is read back as a list of calls. Sessions of
 * one process share the same file names, so they must not overlap.
 */
#include "tests/control_output/control_output_test_support.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>

#include "common/dde_client.h"
#include "drivers/nidaqmx.h"
#include "ui/dde_server.h"
#include "ui/input_block_road.h"

namespace {

// Never reset, so callers compare it with an earlier value.
int gNoResponsePosts;

LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == MM_WOM_DONE) {
    HandleWaveOutDone(window, lParam);
    return 0;
  }
  if (message == WM_DDE_NO_RESPONSE) {
    ++gNoResponsePosts;
    ShowDdeNoResponseMessage(reinterpret_cast<HWND>(wParam));
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace


// Made at the first call and kept for the whole process. It is never made visible.
HWND ControlOutputTestWindow() {
  static HWND window;
  if (window) return window;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = StandInProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "ControlOutputTestMain";
  RegisterClassA(&windowClass);
  window = CreateWindowA("ControlOutputTestMain", "control outputs", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                         100, nullptr, nullptr, windowClass.hInstance, nullptr);
  return window;
}

int NoResponsePosts() { return gNoResponsePosts; }

// The process id keeps test programs that run at the same time apart.
std::string ControlOutputTempPath(const std::string& name) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  return std::string(folder) + "ctrlout_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

// A file that does not exist gives no lines, which suits polling a log not yet written.
std::vector<std::string> ReadTextLines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void WriteTextFile(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is in the file on return.
  std::ofstream(path, std::ios::binary) << text;
}


SimulatorSession::SimulatorSession(const std::string& script)
    : script_(ControlOutputTempPath("sim.ini")), log_(ControlOutputTempPath("sim.log")) {
  WriteTextFile(script_, script);
  std::remove(log_.c_str());
  // Both variables must be set before the driver is loaded below.
  _putenv(("TOLVANE_NIDAQ_SIM=" + script_).c_str());
  _putenv(("TOLVANE_NIDAQ_SIM_LOG=" + log_).c_str());
  loaded_ = LoadNiDaqmxDriver();
}

SimulatorSession::~SimulatorSession() {
  UnloadNiDaqmxDriver();
  std::remove(script_.c_str());
  std::remove(log_.c_str());
}

std::vector<std::string> SimulatorSession::Calls() const {
  std::vector<std::string> calls;
  for (std::string line : ReadTextLines(log_)) {
    // Error text lookups are left out, so expected lists name only the task calls.
    if (line.rfind("DAQmx", 0) != 0 || line.rfind("DAQmxGetErrorString", 0) == 0) continue;
    // Cuts the changing time stamp: "DAQmxStartTask task=1 -> 0 t=12" ends at "-> 0".
    size_t stamp = line.rfind(" t=");
    if (stamp != std::string::npos) line.erase(stamp);
    calls.push_back(line);
  }
  return calls;
}

std::vector<std::string> SimulatorSession::CallsOf(const std::string& function) const {
  std::vector<std::string> calls;
  // The added blank keeps a name from matching a longer one that begins with it.
  for (const std::string& line : Calls())
    if (line.rfind(function + " ", 0) == 0) calls.push_back(line);
  return calls;
}
