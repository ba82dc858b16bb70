// The framework's entry point, run for real: a program that defines only its
// application object.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ProbePath() {
  char path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length < MAX_PATH ? length : 0);
  return folder.substr(0, folder.find_last_of("\\/") + 1) + "framework_app_probe.exe";
}

// A started probe; the destructor ends it if a test left it running.
class Probe {
 public:
  explicit Probe(const std::string& arguments) {
    std::string commandLine = "\"" + ProbePath() + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process_)) {
      ADD_FAILURE() << "cannot start the probe: error " << ::GetLastError();
      process_ = {};
    }
  }
  ~Probe() {
    if (!process_.hProcess) return;
    if (::WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) ::TerminateProcess(process_.hProcess, 99);
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  DWORD ExitCode(DWORD milliseconds = 20000) const {
    if (!process_.hProcess || ::WaitForSingleObject(process_.hProcess, milliseconds) != WAIT_OBJECT_0) return ~0u;
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process_.hProcess, &exitCode);
    return exitCode;
  }

  // A message box of the probe's, once it shows one.
  HWND WaitForMessageBox() const {
    for (int tries = 0; tries < 200; ++tries) {
      struct Search {
        DWORD process;
        HWND found;
      } search{process_.dwProcessId, nullptr};
      ::EnumWindows(
          [](HWND window, LPARAM parameter) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(parameter);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            char className[16] = {};
            ::GetClassNameA(window, className, sizeof className);
            if (owner != s.process || std::string(className) != "#32770" || !::IsWindowVisible(window)) return TRUE;
            s.found = window;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&search));
      if (search.found) return search.found;
      ::Sleep(50);
    }
    return nullptr;
  }

 private:
  PROCESS_INFORMATION process_{};
};

std::string WindowText(HWND window) {
  char text[512] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

TEST(WinApp, WinMainRunsInitInstanceOnceAndGivesTheRawCommandLine) {
  EXPECT_EQ(Probe("first \"second arg\" /m").ExitCode(), 13u);
}

TEST(WinApp, AnExceptionFromStartUpIsNamedInOneMessageBoxAndEndsWithAFailureCode) {
  Probe probe("throw");
  HWND box = probe.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(WindowText(box), "framework_app_probe");
  const std::string text = WindowText(::GetDlgItem(box, 0xFFFF));
  EXPECT_NE(text.find("start-up failed"), std::string::npos) << text;
  EXPECT_EQ(probe.ExitCode(300), ~0u) << "the program waits for the box";
  ::SendMessageA(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  EXPECT_EQ(probe.ExitCode(), 3u);
}

TEST(WinApp, AProgramThatReportsNothingEndsWithTheSameFailureCode) {
  EXPECT_EQ(Probe("throw silently").ExitCode(), 3u);
}

}  // namespace
