#pragma once
// Runs a program as a script or an installer's custom action would, from a
// separate test process: its exit status and everything it wrote to standard
// output and standard error.

#include <windows.h>

#include <optional>
#include <string>

namespace vorn::testing {

struct CapturedRun {
  std::optional<DWORD> exitCode;  // no value: it did not end within the wait, and was killed
  std::string out;                // carriage returns removed
  std::string err;
};

// `program` is a Wine path.
CapturedRun RunCaptured(const std::string& program, const std::string& arguments, DWORD milliseconds);

}  // namespace vorn::testing
