#pragma once
// Runs vornctl.exe as a script would, from a separate test process: its
// exit status and everything it wrote to standard output and standard error.

#include <windows.h>

#include <optional>
#include <string>

#include "tests/end_to_end/captured_run.h"

namespace vorn::testing {

// The vornctl.exe under test (its Wine path): the build's own, or the one
// the environment variable VORN_CTL_UNDER_TEST names by its Unix path (the
// shipping 32-bit build).
std::string CtlPath();
// The VORNConfig.exe beside it.
std::string ConfigProgramBesideCtl();

using CtlRun = CapturedRun;

CtlRun RunCtl(const std::string& arguments, DWORD milliseconds = 60000);

}  // namespace vorn::testing
