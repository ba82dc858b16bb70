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

  // FALSE ends the program at once; TRUE runs a message loop until WM_QUIT.
  virtual BOOL InitInstance();
  // The process exit code.
  virtual int ExitInstance();
  virtual int Run();

  // The process's raw command line, program path included, as Windows reports it.
  std::string_view CommandLine() const;
  std::string AppName() const;

  CWnd* m_pMainWnd = nullptr;
};

// The application object, or nullptr before it is constructed.
CWinApp* AfxGetApp();

}  // namespace vorn
