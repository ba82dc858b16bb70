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

DWORD RunProbe(const std::string& arguments) {
  std::string commandLine = "\"" + ProbePath() + "\" " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
    ADD_FAILURE() << "cannot start the probe: error " << ::GetLastError();
    return ~0u;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return exitCode;
}

TEST(WinApp, WinMainRunsInitInstanceOnceAndGivesTheRawCommandLine) {
  EXPECT_EQ(RunProbe("first \"second arg\" /m"), 13u);
}

TEST(WinApp, AnExceptionFromStartUpEndsTheProgramWithAFailureCode) {
  EXPECT_EQ(RunProbe("throw"), 3u);
}

}  // namespace
