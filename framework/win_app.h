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

  // The process's raw command line, program path included, as Windows reports it.
  std::string_view CommandLine() const;
  std::string AppName() const;

  CWnd* m_pMainWnd = nullptr;
};

// The application object, or nullptr before it is constructed.
CWinApp* AfxGetApp();

}  // namespace vorn
