#pragma once
// CConfigApp: the application object. It takes the installer's mode from the
// command line, removes the registrations for "delete" and "create", and runs
// the main dialog unless the mode is "delete".

#include "framework/win_app.h"

namespace vorn {

class CConfigApp : public CWinApp {
 public:
  BOOL InitInstance() override;
  // A failure is shown to a person, never to an installer waiting for the program.
  void ReportFailure(const std::string& what) override;
};

}  // namespace vorn
