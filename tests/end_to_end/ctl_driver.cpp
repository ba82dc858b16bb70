/*
 * Chooses the vornctl.exe to test, by environment variable or else the build's own, and runs it
 * through RunCaptured.
 */
#include "tests/end_to_end/ctl_driver.h"

#include "tests/support/wine_paths_win32.h"

namespace vorn::testing {

std::string CtlPath() {
  const std::string chosen = Environment("VORN_CTL_UNDER_TEST");
  return WinePath(!chosen.empty() ? chosen : VORN_CTL_UNIX_PATH);
}

std::string ConfigProgramBesideCtl() {
  const std::string ctl = CtlPath();
  // Keeps the backslash: C:\x\vornctl.exe gives C:\x\VORNConfig.exe.
  return ctl.substr(0, ctl.find_last_of('\\') + 1) + "VORNConfig.exe";
}

CtlRun RunCtl(const std::string& arguments, DWORD milliseconds) {
  return RunCaptured(CtlPath(), arguments, milliseconds);
}

}  // namespace vorn::testing
