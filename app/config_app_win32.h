#pragma once
// CConfigApp: the application object. It takes the installer's mode from the
// command line, removes the registrations for "delete" and "create", and runs
// the main dialog unless the mode is "delete". It composes the system the
// registrations live in and hands it to the dialog.

#include <string>

#include "framework/win_app.h"
#include "store/write_failures.h"

namespace vorn {

// The process exit status: 0 when every registration the run had to write or
// remove is in place or gone; kExitNotWritten otherwise (one line per failure
// on standard error); the framework's 3 when the run stopped on an error.
inline constexpr int kExitWritten = 0;
inline constexpr int kExitNotWritten = 1;

class CConfigApp : public CWinApp {
 public:
  BOOL InitInstance() override;
  int ExitInstance() override { return ExitStatus; }
  // A failure is shown to a person, never to an installer waiting for the
  // program: that one gets it on standard error.
  void ReportFailure(const std::string& what) override;

 private:
  // Each failure on standard error; any makes the exit status kExitNotWritten.
  void Report(const WriteFailures& failures);
  void ReportLine(const std::string& line);

  int ExitStatus = kExitWritten;
};

}  // namespace vorn
