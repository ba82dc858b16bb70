// A program made of nothing but a global application object, for the
// start-up test: its exit code tells what the framework did.
#include <stdexcept>
#include <string>

#include "framework/win_app.h"

namespace {

class ProbeApp : public vorn::CWinApp {
 public:
  BOOL InitInstance() override {
    ++initCalls_;
    commandLine_ = std::string(CommandLine());
    if (commandLine_.find(" throw") != std::string::npos) throw std::runtime_error("start-up failed");
    return FALSE;
  }
  // As an installer's program does: nothing may wait for a person.
  void ReportFailure(const std::string& what) override {
    if (commandLine_.find(" silently") == std::string::npos) CWinApp::ReportFailure(what);
  }
  // 10 per InitInstance call, +1 when the raw command line was seen, +2 when
  // the application is named after its executable.
  int ExitInstance() override {
    const std::string tail = "first \"second arg\" /m";
    const bool sawLine = commandLine_.size() > tail.size() &&
                         commandLine_.compare(commandLine_.size() - tail.size(), tail.size(), tail) == 0 &&
                         commandLine_.find("framework_app_probe") != std::string::npos;
    return 10 * initCalls_ + (sawLine ? 1 : 0) + (AppName() == "framework_app_probe" ? 2 : 0);
  }

 private:
  int initCalls_ = 0;
  std::string commandLine_;
};

ProbeApp theApp;

}  // namespace
