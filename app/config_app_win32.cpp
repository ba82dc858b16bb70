#include "app/config_app_win32.h"

#include <windows.h>

#include <optional>

#include "app/command_line.h"
#include "app/run_outcome.h"
#include "base/code_page_text_win32.h"
#include "base/windows_error_text_win32.h"
#include "base/windows_status_win32.h"
#include "store/registration_maintenance.h"
#include "store/settings_lock_win32.h"
#include "store/windows_environment_win32.h"
#include "ui/config_dlg_win32.h"

namespace vorn {

BOOL CConfigApp::InitInstance() {
  RegistrationEnvironment& env = WindowsRegistrationEnvironment();
  RunOutcome outcome(WindowsErrorText);
  const Mode mode = ModeFromArguments(SplitArguments(CommandLine()));
  // An installer's run reads and writes the settings from start to end, so
  // it holds the settings lock throughout; the dialog takes it itself for
  // its start-up and its save, not while it waits for the user.
  static Win32SettingsLock lock;
  std::optional<HeldSettingsLock> held;
  if (IsInstallerRun(CommandLine())) {
    held.emplace(lock);
    if (!held->Held()) {
      outcome.NothingWritten(held->Refusal());
      for (const std::string& line : outcome.Lines()) ReportLine(line);
      ExitStatus = outcome.ExitStatus();
      return FALSE;
    }
  }
  if (mode == Mode::Delete || mode == Mode::Create) outcome.Add(RemoveAllRegistrations(env.registry, env.system));
  if (mode != Mode::Delete) {
    // "create" removes first; the dialog's start-up then builds every
    // registration afresh. Its end code carries nothing: what it could not
    // write, it lists.
    CConfigDlg dialog(env, IsQuietCommandLine(CommandLine()));
    m_pMainWnd = &dialog;
    const INT_PTR ended = dialog.DoModal();
    const WindowsStatus cause = LastWindowsStatus();
    m_pMainWnd = nullptr;
    // The start-up writes the registrations: without the dialog none was written.
    if (!dialog.StartUpRefusal().empty()) {
      outcome.NothingWritten(dialog.StartUpRefusal());
    } else if (!dialog.StartUpRan()) {
      outcome.DialogNotStarted(ended == -1 && !cause.ok() ? std::optional<WindowsStatus>(cause) : std::nullopt);
    }
    outcome.Add(dialog.Failures());
  }
  for (const std::string& line : outcome.Lines()) ReportLine(line);
  ExitStatus = outcome.ExitStatus();
  // No message loop: the program ends with the dialog.
  return FALSE;
}

void CConfigApp::ReportLine(const std::string& line) {
  // A GUI program has no console; whoever started it may still have given it
  // a standard error (the installer's custom action does, to log it).
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  // The line may name registry keys and values: it is escaped as vornctl's are.
  const std::string text = AppName() + ": " + PrintableAnsi(line) + "\r\n";
  DWORD written = 0;
  IgnoreResult(::WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr),
               "standard error is the last place to tell; the exit status still says it");
}

void CConfigApp::ReportFailure(const std::string& what) {
  if (IsInstallerRun(CommandLine())) {
    ReportLine("stopped by an error: " + what);
    return;
  }
  CWinApp::ReportFailure(what);
}

// The one application object; the framework's WinMain runs it.
CConfigApp theApp;

}  // namespace vorn
