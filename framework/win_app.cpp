#include "framework/win_app.h"

#include <exception>

#include "base/ignore_result.h"
#include "base/system_libraries_win32.h"
#include "framework/app_name.h"

namespace vorn {
namespace {
CWinApp* theApp = nullptr;
}  // namespace

CWinApp::CWinApp(const char* appName) {
  theApp = this;
  if (appName) SetApplicationName(appName);
}

CWinApp::~CWinApp() {
  if (theApp == this) theApp = nullptr;
}

BOOL CWinApp::InitInstance() { return FALSE; }
int CWinApp::ExitInstance() { return 0; }

void CWinApp::ReportFailure(const std::string& what) {
  const std::string text = "The program has stopped because of an error:\n" + what;
  ::MessageBoxA(nullptr, text.c_str(), AppName().c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

std::string_view CWinApp::CommandLine() const {
  const char* line = ::GetCommandLineA();
  return line ? std::string_view(line) : std::string_view();
}

std::string CWinApp::AppName() const { return ApplicationName(); }

CWinApp* AfxGetApp() { return theApp; }

}  // namespace vorn

namespace {

// Reports a failure without letting a second one escape.
int Fail(vorn::CWinApp& app, const char* what) noexcept {
  try {
    app.ReportFailure(what);
  } catch (...) {
  }
  return 3;
}

}  // namespace

// In this file, so that a program's global application object pulls the entry
// point in with it. Exceptions end the program with a failure code, never
// crossing into the C runtime.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before anything can load a library by name (comctl32, a dialog's helpers).
  vorn::IgnoreResult(vorn::RestrictDllSearchToSystem32(),
                     "a Windows without the call searches without the current directory; nothing more can be done");
  vorn::CWinApp* app = vorn::AfxGetApp();
  if (!app) return 1;
  try {
    app->InitInstance();
    return app->ExitInstance();
  } catch (const std::exception& failure) {
    return Fail(*app, failure.what());
  } catch (...) {
    return Fail(*app, "unknown error");
  }
}
