#include "app/config_app_win32.h"

#include "app/command_line.h"
#include "store/registration_maintenance.h"
#include "store/windows_environment_win32.h"
#include "ui/config_dlg_win32.h"

namespace vorn {

BOOL CConfigApp::InitInstance() {
  const Mode mode = ModeFromArguments(SplitCommandLine(CommandLine()));
  if (mode == Mode::Delete || mode == Mode::Create) {
    RegistrationEnvironment& env = WindowsRegistrationEnvironment();
    RemoveAllRegistrations(env.registry, env.system);
  }
  if (mode != Mode::Delete) {
    // "create" removes first; the dialog's start-up then builds every
    // registration afresh. Its end code carries nothing.
    CConfigDlg dialog(IsQuietCommandLine(CommandLine()));
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
  }
  // No message loop: the program ends with the dialog.
  return FALSE;
}

void CConfigApp::ReportFailure(const std::string& what) {
  if (IsInstallerRun(CommandLine())) return;
  CWinApp::ReportFailure(what);
}

// The one application object; the framework's WinMain runs it.
CConfigApp theApp;

}  // namespace vorn
