// The main dialog's window chrome, run in this process over the in-memory
// registry: its icons, its drag icon and the About item of its system menu.
#include "ui/config_dlg_win32.h"

#include <gtest/gtest.h>

#include "resources/resource.h"
#include "tests/framework/dialog_driver.h"
#include "tests/store/registration_fixture.h"

namespace vorn::testing {
namespace {

using ConfigDialogChrome = testing::RegistrationTest;

// The callback only collects values while the dialog is open, and the checks run on them after it
// has closed.
TEST_F(ConfigDialogChrome, CarriesItsIconAndTheAboutItem) {
  CConfigDlg dialog(env_, false, nullptr);
  LRESULT bigIcon = 0, smallIcon = 0, dragIcon = 0;
  std::string lastItem;
  UINT lastItemId = 0, separatorState = 0;
  DriveModal([&] { return dialog.DoModal(); },
             [&](HWND hwnd) {
               bigIcon = ::SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0);
               smallIcon = ::SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0);
               dragIcon = ::SendMessageA(hwnd, WM_QUERYDRAGICON, 0, 0);
               // FALSE asks for the window's own copy of the system menu, with the items added to
               // it; TRUE would reset it to the default menu.
               HMENU menu = ::GetSystemMenu(hwnd, FALSE);
               // Positions count from zero, so in a menu of 9 items the last is at 8 and the
               // separator before it at 7.
               const int count = ::GetMenuItemCount(menu);
               char text[64] = {};
               ::GetMenuStringA(menu, count - 1, text, sizeof text, MF_BYPOSITION);
               lastItem = text;
               lastItemId = ::GetMenuItemID(menu, count - 1);
               separatorState = ::GetMenuState(menu, count - 2, MF_BYPOSITION);
               ::PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
             });
  // This check gives the next two their meaning, since three missing icons would also compare
  // equal.
  EXPECT_NE(bigIcon, 0);
  EXPECT_EQ(smallIcon, bigIcon);
  EXPECT_EQ(dragIcon, bigIcon);
  EXPECT_EQ(lastItem, "&About");
  EXPECT_EQ(lastItemId, static_cast<UINT>(IDM_ABOUTBOX));
  EXPECT_TRUE(separatorState & MF_SEPARATOR);
}

}  // namespace
}  // namespace vorn::testing
