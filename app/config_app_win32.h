#pragma once
// CConfigApp: the application object. It takes the installer's mode from the
// command line, removes the registrations for "delete" and "create", and runs
// the main dialog unless the mode is "delete". It composes the system the
// registrations live in and hands it to the dialog.

#include <string>

#include "framework/win_app.h"

namespace vorn {

class CConfigApp : public CWinApp {
 public:
  // The exit status: RunOutcome's, with its lines on standard error.
  BOOL InitInstance() override;
  int ExitInstance() override { return ExitStatus; }
  // A failure is shown to a person, never to an installer waiting for the
  // program: that one gets it on standard error.
  void ReportFailure(const std::string& what) override;

 private:
  void ReportLine(const std::string& line);

  int ExitStatus = 0;
};

}  // namespace vorn
