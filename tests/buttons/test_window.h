// A shown top-level window of this process whose client area only the test draws into, and
// the program's drawing objects it needs.
#pragma once
#include <windows.h>

class TestWindow {
 public:
  TestWindow(int clientWidth, int clientHeight);
  ~TestWindow();
  HWND Handle() const { return window_; }
  // Fills the client area with the light grey of the idle picture.
  void Clear() const;

 private:
  HWND window_ = nullptr;
};

// Instance, shared pens and fonts, and the button table of the program's resources; once.
void PrepareProgramDrawing();
// Runs this thread's waiting messages.
void PumpWaitingMessages();
