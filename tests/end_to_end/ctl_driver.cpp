#include "tests/end_to_end/ctl_driver.h"

#include <algorithm>
#include <cstdlib>

namespace vorn::testing {
namespace {

std::string WinePath(std::string unixPath) {
  std::replace(unixPath.begin(), unixPath.end(), '/', '\\');
  return "Z:" + unixPath;  // Wine reaches the Unix root as drive Z:
}

}  // namespace

std::string CtlPath() {
  const char* chosen = std::getenv("VORN_CTL_UNDER_TEST");
  return WinePath(chosen != nullptr && *chosen != '\0' ? chosen : VORN_CTL_UNIX_PATH);
}

std::string ConfigProgramBesideCtl() {
  const std::string ctl = CtlPath();
  return ctl.substr(0, ctl.find_last_of('\\') + 1) + "VORNConfig.exe";
}

CtlRun RunCtl(const std::string& arguments, DWORD milliseconds) {
  return RunCaptured(CtlPath(), arguments, milliseconds);
}

}  // namespace vorn::testing
