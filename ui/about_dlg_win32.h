#pragma once
// CAboutDlg: the About box (100), opened from the main dialog's system menu.

#include <string>

#include "framework/controls.h"
#include "framework/dialog.h"

namespace vorn {

class CAboutDlg : public CDialog {
 public:
  CAboutDlg();

  // The three lines the box shows: file name, version, rights notice.
  static std::string AboutText();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

 private:
  CStatic AboutLines;

  DECLARE_MESSAGE_MAP()
};

}  // namespace vorn
