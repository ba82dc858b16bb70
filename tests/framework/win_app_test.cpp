// The framework's entry point, run for real: a program that defines only its
// application object.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/kernel_handle_win32.h"
#include "tests/support/message_boxes_win32.h"

namespace {

std::string ProbePath() {
  char path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A result equal to the buffer size means the path was cut, and the folder is then left empty.
  // With no separator found, npos + 1 wraps to 0, so the bare program name remains.
  std::string folder(path, length < MAX_PATH ? length : 0);
  return folder.substr(0, folder.find_last_of("\\/") + 1) + "framework_app_probe.exe";
}

// A started probe; the destructor ends it if a test left it running.
class Probe {
 public:
  explicit Probe(const std::string& arguments) {
    // The quotes keep a folder with spaces in one piece, since CreateProcess gets no separate
    // program name and takes it from this line.
    std::string commandLine = "\"" + ProbePath() + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
      ADD_FAILURE() << "cannot start the probe: error " << ::GetLastError();
      return;
    }
    process_ = vorn::OwnedProcess(info);
    id_ = info.dwProcessId;
  }
  ~Probe() {
    if (!process_.process.IsValid()) return;
    // A wait of zero only asks whether the process has ended.
    if (::WaitForSingleObject(process_.process.Get(), 0) != WAIT_OBJECT_0) {
      ::TerminateProcess(process_.process.Get(), 99);
    }
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  // Gives ~0u both when the probe never started and when it is still running after the wait.
  DWORD ExitCode(DWORD milliseconds = 20000) const {
    if (!process_.process.IsValid() || ::WaitForSingleObject(process_.process.Get(), milliseconds) != WAIT_OBJECT_0) {
      return ~0u;
    }
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process_.process.Get(), &exitCode);
    return exitCode;
  }

  // A message box of the probe's, once it shows one.
  HWND WaitForMessageBox() const { return vorn::testing::WaitForMessageBoxOf(id_, nullptr, 10000); }

 private:
  vorn::OwnedProcess process_;
  DWORD id_ = 0;
};

std::string WindowText(HWND window) {
  char text[512] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

TEST(WinApp, WinMainRunsInitInstanceOnceAndGivesTheRawCommandLine) {
  // 13 is 10 for a single InitInstance call, plus 1 for the command line seen with its quotes
  // intact, plus 2 for the name taken from the executable.
  EXPECT_EQ(Probe("first \"second arg\" /m").ExitCode(), 13u);
}

TEST(WinApp, AnExceptionFromStartUpIsNamedInOneMessageBoxAndEndsWithAFailureCode) {
  Probe probe("throw");
  HWND box = probe.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(WindowText(box), "framework_app_probe");
  const std::string text = WindowText(::GetDlgItem(box, 0xFFFF));
  EXPECT_NE(text.find("start-up failed"), std::string::npos) << text;
  // Here the timeout is the wanted outcome: after 300 ms the process must still be running.
  EXPECT_EQ(probe.ExitCode(300), ~0u) << "the program waits for the box";
  ::SendMessageA(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  EXPECT_EQ(probe.ExitCode(), 3u);
}

TEST(WinApp, AProgramThatReportsNothingEndsWithTheSameFailureCode) {
  // The word "silently" makes the probe's ReportFailure skip the base class, so no click is
  // needed. A box left waiting would use up the 20 seconds and give ~0u instead of 3.
  EXPECT_EQ(Probe("throw silently").ExitCode(), 3u);
}

}  // namespace
