/*
 * Runs the test window on a thread of its own, so that it answers messages while the test thread
 * waits for a child process. StartTestWindow starts the thread and blocks until the handle arrives
 * through a promise; StopTestWindow posts WM_CLOSE and joins. In between, the window procedure
 * records clicks and test messages in two atomics that the tests read. One thread and one handle
 * are kept, so a start must be followed by a stop before the next start.
 */
#include "tests/probe/test_window.h"

#include <cstdlib>
#include <future>
#include <thread>

const char TEST_WINDOW_CLASS[] = "ProbeTestWindow";
const char TEST_WINDOW_CAPTION[] = "Probe test window";
const COLORREF TEST_WINDOW_COLOUR = RGB(200, 40, 120);
const char TEST_STATIC_TEXT[] = "Level: -12 dB";
const char TEST_BUTTON_TEXT[] = "Start";
const char TEST_EDIT_TEXT[] = "line one\r\nline two";

std::atomic<int> gTestButtonClicks{0};
std::atomic<int> gTestPostedValue{0};

namespace {

std::thread gTestWindowThread;
HWND gTestWindow = nullptr;

LRESULT OnTestCommand(WPARAM wParam) {
  // WM_COMMAND carries the control's ID in the low word and the notification in the high word;
  // other notifications of the button are not counted.
  if (LOWORD(wParam) == TEST_BUTTON_ID && HIWORD(wParam) == BN_CLICKED) ++gTestButtonClicks;
  return 0;
}

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: return OnTestCommand(wParam);
    case TEST_SUM_MESSAGE:
      gTestPostedValue = int(lParam);
      // wParam is unsigned, so a negative lParam wraps in the sum and comes right again in the
      // cast: 3 and -5 give 2995.
      return LRESULT(wParam * 1000 + lParam);
    // DefWindowProcA destroys the window on WM_CLOSE, which leads here; the quit message then ends
    // the thread's loop.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

HWND CreateTestWindow() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = TestWindowProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = CreateSolidBrush(TEST_WINDOW_COLOUR);
  windowClass.lpszClassName = TEST_WINDOW_CLASS;
  // On a second start in the same process the class is already registered. This call then fails,
  // and the window is made from the first registration.
  RegisterClassA(&windowClass);
  HWND window = CreateWindowA(TEST_WINDOW_CLASS, TEST_WINDOW_CAPTION, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              40, 40, 360, 240, nullptr, nullptr, instance, nullptr);
  if (!window) return nullptr;
  CreateWindowA("STATIC", TEST_STATIC_TEXT, WS_CHILD | WS_VISIBLE, 10, 10, 150, 20, window,
                HMENU(INT_PTR(TEST_STATIC_ID)), instance, nullptr);
  CreateWindowA("BUTTON", TEST_BUTTON_TEXT, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 170, 10, 80, 24,
                window, HMENU(INT_PTR(TEST_BUTTON_ID)), instance, nullptr);
  CreateWindowA("EDIT", TEST_EDIT_TEXT, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 10, 40, 240,
                40, window, HMENU(INT_PTR(TEST_EDIT_ID)), instance, nullptr);
  SetForegroundWindow(window);
  // Paints at once, before the handle is handed to the waiting test.
  UpdateWindow(window);
  return window;
}

// A window's messages go to the thread that created it, so creation and message loop must share
// this thread.
void RunTestWindowThread(std::promise<HWND>* created) {
  HWND window = CreateTestWindow();
  // Set even when the window is null, because StartTestWindow would otherwise wait forever. The
  // promise lives on that function's stack and is not touched again after this.
  created->set_value(window);
  if (!window) return;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

}  // namespace

HWND StartTestWindow() {
  std::promise<HWND> created;
  std::future<HWND> window = created.get_future();
  gTestWindowThread = std::thread(RunTestWindowThread, &created);
  gTestWindow = window.get();
  if (!gTestWindow) {
    gTestWindowThread.join();
    return nullptr;
  }
  // Let the X server show what the thread painted before anyone photographs it.
  Sleep(300);
  return gTestWindow;
}

void StopTestWindow() {
  // Only the owning thread may destroy a window, so the request is posted to it and the join waits
  // until its loop has ended.
  if (gTestWindow) PostMessageA(gTestWindow, WM_CLOSE, 0, 0);
  if (gTestWindowThread.joinable()) gTestWindowThread.join();
  gTestWindow = nullptr;
}

std::string ProbeExeCommand() {
  // The build gives a Unix path; Wine's drive Z: is the Unix root.
  std::string path = PROBE_EXE;
  // An environment variable of the same name replaces the built-in path at run time.
  if (const char* overridden = std::getenv("PROBE_EXE")) path = overridden;
  // A path such as /build/probe.exe becomes Z:\build\probe.exe; a path that does not start with a
  // slash stays as it is.
  if (!path.empty() && path[0] == '/') {
    path = "Z:" + path;
    for (char& c : path)
      if (c == '/') c = '\\';
  }
  return "\"" + path + "\"";
}
