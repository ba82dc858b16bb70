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

TEST(WinApp, WinMainRunsInitInstanceOnceAndGivesTheRawCommandLine) {
  std::string commandLine = "\"" + ProbePath() + "\" first \"second arg\" /m";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process))
      << "error " << ::GetLastError();
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  EXPECT_EQ(exitCode, 13u);
}

}  // namespace
