// What the control-output tests under Wine share: a stand-in main window, the simulator's
// script and call log, temporary files and waiting.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_windows.h"
#include "tests/support/caught_boxes.h"

// The stand-in main window: plays the playback's returned buffers and shows the DDE client's
// missing-server message as the program does; counts those messages.
HWND ControlOutputTestWindow();
int NoResponsePosts();


// A fresh file name in the temporary folder of this run.
std::string ControlOutputTempPath(const std::string& name);
std::vector<std::string> ReadTextLines(const std::string& path);
void WriteTextFile(const std::string& path, const std::string& text);

// Loads the simulator with the script text; its call log starts empty.
class SimulatorSession {
 public:
  explicit SimulatorSession(const std::string& script);
  ~SimulatorSession();
  bool Loaded() const { return loaded_; }
  std::vector<std::string> Calls() const;  // log lines without the " t=..." stamp
  // The calls of one function, e.g. "DAQmxWriteDigitalU32".
  std::vector<std::string> CallsOf(const std::string& function) const;

 private:
  std::string script_, log_;
  bool loaded_ = false;
};
