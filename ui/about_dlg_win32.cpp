/*
 * Shows the program's name, version and rights notice in a static control. DoDataExchange ties
 * AboutLines to that control, which must have happened before OnInitDialog sets the text.
 */
#include "ui/about_dlg_win32.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "resources/resource.h"

namespace vorn {

// No handlers of its own: OK and closing are the base class's.
BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

std::string CAboutDlg::AboutText() {
  std::array<char, 1000> text{};
  const int length = std::snprintf(text.data(), text.size(), "%s\n%s\n%s%s", "VORNConfig.exe", "Version 3.04",
                                   "Copyright (C) 2026 ", "Zandor Instruments");
  if (length <= 0) return {};
  // snprintf returns the length the full text needs, even when cut, so the count is capped at the
  // 999 characters the buffer can hold.
  return std::string(text.data(), std::min(static_cast<size_t>(length), text.size() - 1));
}

void CAboutDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_ABOUT_TEXT, AboutLines);
}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  AboutLines.SetWindowText(AboutText());
  return TRUE;
}

}  // namespace vorn
