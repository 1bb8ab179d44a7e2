// Drives a modal dialog of this thread from a thread timer, within limits. Once a visible
// dialog with the caption shows, the action runs once and the button is posted. A dialog still
// open some seconds after that, or one that never shows while the thread sits in a modal loop,
// is reported, and every dialog and box of the thread is ended (again on every tick until the
// modal loop returns), so that a test fails instead of hanging. Until the press, the commands,
// keys and clicks that reach this thread's windows are noted, so that a dialog that ended
// before the press says what ended it.
#pragma once
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

class ModalDriver {
 public:
  ModalDriver(const char* caption, int button, std::function<void(HWND)> act = {},
              DWORD patienceMs = 5000)
      : caption_(caption), button_(button), act_(std::move(act)), patience_(patienceMs) {
    start_ = GetTickCount64();
    Active() = this;
    timer_ = SetTimer(nullptr, 0, 50, &ModalDriver::Tick);
    // One pair of hooks for nested drivers: they note into the active one.
    Hooks& hooks = ThreadHooks();
    if (hooks.Users++ == 0) {
      hooks.Posted = SetWindowsHookExA(WH_GETMESSAGE, &ModalDriver::Posted, nullptr, GetCurrentThreadId());
      hooks.Sent = SetWindowsHookExA(WH_CALLWNDPROC, &ModalDriver::Sent, nullptr, GetCurrentThreadId());
    }
  }
  ~ModalDriver() {
    if (timer_) KillTimer(nullptr, timer_);
    Hooks& hooks = ThreadHooks();
    if (--hooks.Users == 0) {
      if (hooks.Posted) UnhookWindowsHookEx(hooks.Posted);
      if (hooks.Sent) UnhookWindowsHookEx(hooks.Sent);
      hooks = {};
    }
    if (Active() == this) Active() = nullptr;
  }
  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;

  bool Shown() const { return shown_; }
  // Empty when the dialog showed and ended after the press; else what was on screen.
  const std::string& Trouble() const { return trouble_; }
  // The commands, keys and clicks this thread's windows got before the press.
  const std::string& Seen() const { return seen_; }

 private:
  static ModalDriver*& Active() {
    static ModalDriver* active = nullptr;
    return active;
  }

  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (ModalDriver* driver = Active()) driver->Step();
  }

  struct Hooks {
    int Users = 0;
    HHOOK Posted = nullptr, Sent = nullptr;
  };
  static Hooks& ThreadHooks() {
    static Hooks hooks;
    return hooks;
  }

  void Note(const char* how, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool command = message == WM_COMMAND || message == WM_SYSCOMMAND;
    const bool input = (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
                       message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
    if ((!command && !input) || seen_.size() > 2000) return;
    char name[32] = "", caption[64] = "", line[256];
    GetClassNameA(window, name, sizeof name);
    GetWindowTextA(window, caption, sizeof caption);
    std::snprintf(line, sizeof line, " [%s %s \"%s\" msg 0x%x w 0x%llx l 0x%llx at %llu ms]", how, name, caption,
                  message, static_cast<unsigned long long>(wParam), static_cast<unsigned long long>(lParam),
                  GetTickCount64() - start_);
    seen_ += line;
  }

  static LRESULT CALLBACK Posted(int code, WPARAM wParam, LPARAM lParam) {
    ModalDriver* driver = Active();
    if (code == HC_ACTION && wParam == PM_REMOVE && driver && !driver->shown_) {
      const MSG* m = reinterpret_cast<const MSG*>(lParam);
      driver->Note("posted", m->hwnd, m->message, m->wParam, m->lParam);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static LRESULT CALLBACK Sent(int code, WPARAM wParam, LPARAM lParam) {
    ModalDriver* driver = Active();
    if (code == HC_ACTION && driver && !driver->shown_) {
      const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
      driver->Note(wParam ? "sent" : "sent from another thread", m->hwnd, m->message, m->wParam, m->lParam);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  // A visible dialog of this thread with the caption; hidden ones (a test's own modeless
  // copy of the same template) never take the press.
  HWND FindDialog() const {
    struct Search {
      const std::string* caption;
      HWND found;
    } search{&caption_, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
          auto* search = reinterpret_cast<Search*>(out);
          char name[32] = "", caption[256] = "";
          GetClassNameA(window, name, sizeof name);
          GetWindowTextA(window, caption, sizeof caption);
          if (!IsWindowVisible(window) || std::string(name) != "#32770" ||
              *search->caption != caption)
            return TRUE;
          search->found = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  void Step() {
    const ULONGLONG now = GetTickCount64();
    if (!trouble_.empty()) {
      EndVisibleDialogs();  // until the modal loop the test waits in has ended
      return;
    }
    if (!shown_) {
      HWND dialog = FindDialog();
      if (dialog) {
        shown_ = true;
        dialog_ = dialog;
        pressedAt_ = now;
        if (act_) act_(dialog);
        PostMessageA(dialog, WM_COMMAND, button_, 0);
      } else if (now - start_ > patience_) {
        GiveUp("\"" + caption_ + "\" never showed");
      }
      return;
    }
    if (!IsWindow(dialog_)) {
      Stop();
    } else if (now - pressedAt_ > patience_) {
      GiveUp("\"" + caption_ + "\" still open after the press");
    }
  }

  void Stop() {
    if (timer_) KillTimer(nullptr, timer_);
    timer_ = 0;
  }

  // Reports the visible windows of this thread, then ends every visible dialog and box of it.
  void GiveUp(const std::string& what) {
    trouble_ = what + "; windows:" + DescribeThreadWindows();
    EndVisibleDialogs();
  }

  static void EndVisibleDialogs() {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM) -> BOOL {
          char name[32] = "";
          GetClassNameA(window, name, sizeof name);
          if (IsWindowVisible(window) && std::string(name) == "#32770") EndDialog(window, IDCANCEL);
          return TRUE;
        },
        0);
  }

  std::string DescribeThreadWindows() const {
    struct Listing {
      std::string text;
      const std::string* skip;
    } listing{{}, &caption_};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
          auto* listing = reinterpret_cast<Listing*>(out);
          if (!IsWindowVisible(window)) return TRUE;
          char name[64] = "", caption[256] = "";
          GetClassNameA(window, name, sizeof name);
          GetWindowTextA(window, caption, sizeof caption);
          listing->text += std::string(" [") + name + " \"" + caption + "\"";
          // The texts of a box above the dialog say why it is there.
          if (std::string(name) == "#32770" && *listing->skip != caption)
            EnumChildWindows(
                window,
                [](HWND child, LPARAM out) -> BOOL {
                  char name[32] = "", text[512] = "";
                  GetClassNameA(child, name, sizeof name);
                  if (std::string(name) == "Static" && GetWindowTextA(child, text, sizeof text))
                    reinterpret_cast<Listing*>(out)->text += std::string(" '") + text + "'";
                  return TRUE;
                },
                out);
          listing->text += "]";
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&listing));
    return listing.text;
  }

  std::string caption_;
  int button_;
  std::function<void(HWND)> act_;
  ULONGLONG patience_;
  ULONGLONG start_ = 0;
  ULONGLONG pressedAt_ = 0;
  UINT_PTR timer_ = 0;
  HWND dialog_ = nullptr;
  bool shown_ = false;
  std::string trouble_, seen_;
};
