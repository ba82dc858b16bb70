#pragma once
// CWinApp: the application object. The program defines exactly one, as a
// global; the framework's WinMain calls its InitInstance once.

#include <windows.h>

#include <string>
#include <string_view>

namespace vorn {

class CWnd;

class CWinApp {
 public:
  // Without a name the application is named after its executable.
  explicit CWinApp(const char* appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // The program's work. Everything it shows runs in modal loops of its own,
  // so the framework runs no message loop afterwards, whatever this returns.
  virtual BOOL InitInstance();
  // Called after InitInstance; its result is the process exit code.
  virtual int ExitInstance();
  // Called when InitInstance ends with an exception (a failure inside a
  // message handler arrives here too, rethrown by DoModal); `what` names it.
  // The program then ends with exit code 3. By default one message box names
  // the error; a program run by an installer overrides this to show nothing.
  virtual void ReportFailure(const std::string& what);

  // The process's raw command line, program path included, as Windows reports it.
  std::string_view CommandLine() const;
  std::string AppName() const;

  CWnd* m_pMainWnd = nullptr;
};

// The application object, or nullptr before it is constructed.
CWinApp* AfxGetApp();

}  // namespace vorn
