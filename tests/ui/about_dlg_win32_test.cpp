// The About box, opened for real under Wine.
#include "ui/about_dlg_win32.h"

#include <gtest/gtest.h>

#include "resources/resource.h"
#include "tests/framework/dialog_driver.h"

namespace vorn::testing {
namespace {

TEST(AboutBox, ShowsTheSameThreeLinesAtEveryOpening) {
  for (int opening = 0; opening < 2; ++opening) {
    // A new object for each opening; the second pass shows that closing the first box leaves
    // nothing behind that alters the texts.
    CAboutDlg about;
    std::string caption, lines;
    DriveModal([&] { return about.DoModal(); },
               [&](HWND hwnd) {
                 char text[64] = {};
                 ::GetWindowTextA(hwnd, text, sizeof text);
                 caption = text;
                 lines = ControlText(hwnd, IDC_ABOUT_TEXT);
                 // The click comes last: OK ends the dialog, and its texts can be read only while
                 // the window exists.
                 Click(hwnd, IDOK);
               });
    EXPECT_EQ(caption, "About");
    EXPECT_EQ(lines, "VORNConfig.exe\nVersion 3.04\nCopyright (C) 2026 Zandor Instruments") << "opening " << opening;
  }
}

}  // namespace
}  // namespace vorn::testing
