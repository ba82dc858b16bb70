// Shows one dialog of the program with sample values until its standard input
// closes; scripts/screenshots.sh photographs it. Argument: the template id.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "framework/dialog.h"
#include "resources/resource.h"
#include "ui/about_dlg_win32.h"
#include "ui/log_config_dlg_win32.h"
#include "ui/ps_config_dlg_win32.h"

namespace {

// Posts the message a click on Cancel sends, so the calling thread does not wait for the dialog to
// handle it.
BOOL CALLBACK CancelDialog(HWND hwnd, LPARAM) {
  ::PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  // TRUE continues the enumeration, so every window it reaches gets the message.
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  // A missing or non-numeric argument gives 0, which ends in the usage message and exit code 2.
  const int id = argc > 1 ? std::atoi(argv[1]) : 0;
  // Must be read here, on the thread that will own the dialog; inside the lambda it would name the
  // closer thread.
  const DWORD threadId = ::GetCurrentThreadId();
  std::thread closer([threadId] {
    while (std::getchar() != EOF) {
    }
    ::EnumThreadWindows(threadId, &CancelDialog, 0);
  });
  // The closer may still be blocked in getchar when the dialog ends by itself, and destroying a
  // joinable std::thread would terminate the program.
  closer.detach();

  switch (id) {
    case IDD_LOG_CONFIG: {
      vorn::CLogConfig dialog;
      dialog.Logging = vorn::LogError | vorn::LogTrace | vorn::LogData;
      return static_cast<int>(dialog.DoModal());
    }
    case IDD_PS_CONFIG: {
      vorn::CPSConfig dialog;
      dialog.PinSwitch = {3, 2, 1, 4, 0};
      return static_cast<int>(dialog.DoModal());
    }
    case IDD_ABOUTBOX:
      return static_cast<int>(vorn::CAboutDlg().DoModal());
    case IDD_VORNCONFIG_DIALOG:
      return static_cast<int>(vorn::CDialog(IDD_VORNCONFIG_DIALOG).DoModal());
    default:
      std::fprintf(stderr, "usage: dialog_showcase 100|102|137|138\n");
      return 2;
  }
}
