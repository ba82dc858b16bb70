#include "framework/win_app.h"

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

std::string_view CWinApp::CommandLine() const {
  const char* line = ::GetCommandLineA();
  return line ? std::string_view(line) : std::string_view();
}

std::string CWinApp::AppName() const { return ApplicationName(); }

CWinApp* AfxGetApp() { return theApp; }

}  // namespace vorn

// In this file, so that a program's global application object pulls the entry
// point in with it. Exceptions end the program with a failure code, never
// crossing into the C runtime.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vorn::CWinApp* app = vorn::AfxGetApp();
  if (!app) return 1;
  try {
    app->InitInstance();
    return app->ExitInstance();
  } catch (...) {
    return 3;
  }
}
