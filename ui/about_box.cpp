/*
 * Runs a modal box that shows fixed and resource texts and opens a web page or a new mail when one
 * of its links is used. The box is created inside an activation context made from a manifest in
 * the resources, and that context is taken down again once the box closes. Links go through a
 * replaceable function pointer, so the dialog code itself never calls the shell directly.
 */
#include "ui/about_box.h"

#include <commctrl.h>

#include "resources/resource.h"
#include "ui/startup.h"

ShellOpenFunction gShellOpen = ShellExecuteA;

namespace {

constexpr char DEVICES_TEXT[] = "for Audio Interfaces";
constexpr char NI_DEVICES_TEXT[] = " and\nNI-DAQmx devices";

void OnInitAboutBox(HWND dialog) {
  char text[128];
  lstrcpyA(text, DEVICES_TEXT);
  lstrcatA(text, NI_DEVICES_TEXT);
  SetDlgItemTextA(dialog, IDC_ABOUT_DEVICES, text);
  char version[128] = "";
  LoadStringA(gInstance, IDS_ABOUT_VERSION, version, sizeof version);
  SetDlgItemTextA(dialog, IDC_ABOUT_VERSION, version);
}

// A click or Enter on the first link of either link control.
void OnAboutLink(HWND dialog, const NMHDR* header) {
  if (header->code != NM_CLICK && header->code != NM_RETURN) return;
  if (reinterpret_cast<const NMLINK*>(header)->item.iLink != 0) return;
  if (header->idFrom == IDC_ABOUT_WEB_LINK) {
    gShellOpen(dialog, nullptr, MAKER_WEB_SITE, nullptr, nullptr, SW_SHOWNORMAL);
  } else if (header->idFrom == IDC_ABOUT_MAIL_LINK) {
    char mail[128] = "mailto:";
    lstrcatA(mail, MAKER_MAIL_ADDRESS);
    gShellOpen(dialog, nullptr, mail, nullptr, nullptr, SW_SHOWNORMAL);
  }
}

// The link controls are of the common controls that the box's own manifest names; the rest
// of the program keeps the plain controls.
HANDLE CreateAboutActivationContext() {
  ACTCTXA context{};
  context.cbSize = sizeof context;
  // The flags tell the system which of the fields below are filled in; without them hModule and
  // lpResourceName would be ignored. Failure gives INVALID_HANDLE_VALUE, not null.
  context.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.hModule = gInstance;
  context.lpResourceName = MAKEINTRESOURCEA(IDR_ABOUT_MANIFEST);
  return CreateActCtxA(&context);
}

}  // namespace

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitAboutBox(dialog);
      return TRUE;
    case WM_COMMAND:
      // Esc (IDCANCEL) and everything else leave the box open.
      if (LOWORD(wParam) == IDOK) EndDialog(dialog, IDOK);
      return TRUE;
    case WM_NOTIFY:
      OnAboutLink(dialog, reinterpret_cast<const NMHDR*>(lParam));
      return TRUE;
  }
  return FALSE;
}

void ShowAboutBox(HWND window) {
  HANDLE context = CreateAboutActivationContext();
  ULONG_PTR cookie = 0;
  // The context has to be active before the link class is registered and the dialog created, since
  // both look up the common controls through it. When it cannot be made or activated, the dialog
  // is still tried with the plain controls.
  const bool active = context != INVALID_HANDLE_VALUE && ActivateActCtx(context, &cookie);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LINK_CLASS};
  InitCommonControlsEx(&controls);
  DialogBoxParamA(gInstance, MAKEINTRESOURCEA(IDD_ABOUT), window, AboutDlgProc, 0);
  // The cookie is valid only after a successful activation. Deactivation comes before the release,
  // which gives up the handle that CreateActCtxA returned.
  if (active) DeactivateActCtx(0, cookie);
  if (context != INVALID_HANDLE_VALUE) ReleaseActCtx(context);
}
