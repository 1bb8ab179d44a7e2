/*
 * Gives tests a topmost popup window whose client area shows just what they draw, because its
 * procedure answers paint and erase requests without drawing. The constructor registers the window
 * class and loads the shared drawing objects on first use, shows the window, drains the message
 * queue and then fills the client area, so startup messages are handled before a test draws.
 */
#include "tests/buttons/test_window.h"

#include "ui/buttons.h"
#include "ui/shared_gdi.h"
#include "ui/startup.h"

namespace {

constexpr char CLASS_NAME[] = "ButtonsTestWindow";

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // A nonzero result tells Windows that the background is done, which keeps DefWindowProcA
      // from handling the erase.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint validates the update region; without it Windows would keep producing WM_PAINT
      // and PumpWaitingMessages would not end.
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void PrepareProgramDrawing() {
  static bool done;
  if (done) return;
  done = true;
  gInstance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = TestWindowProc;
  windowClass.hInstance = gInstance;
  windowClass.lpszClassName = CLASS_NAME;
  RegisterClassA(&windowClass);
  CreateSharedPens();
  CreateSharedFonts();
  LoadMainButtons(gInstance);
}

void PumpWaitingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

TestWindow::TestWindow(int clientWidth, int clientHeight) {
  PrepareProgramDrawing();
  window_ = CreateWindowExA(WS_EX_TOPMOST, CLASS_NAME, "buttons test", WS_POPUP, 0, 0, clientWidth,
                            clientHeight, nullptr, nullptr, gInstance, nullptr);
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  UpdateWindow(window_);
  PumpWaitingMessages();
  Clear();
}

TestWindow::~TestWindow() {
  DestroyWindow(window_);
  PumpWaitingMessages();
}

void TestWindow::Clear() const {
  RECT client;
  GetClientRect(window_, &client);
  HDC dc = GetDC(window_);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  ReleaseDC(window_, dc);
}
