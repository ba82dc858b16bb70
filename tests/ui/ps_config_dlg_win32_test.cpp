// The pin switching configuration dialog, driven for real under Wine.
#include "ui/ps_config_dlg_win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/framework/dialog_driver.h"

namespace vorn::testing {
namespace {

// The lists in the dialog's row order, with the number each shows.
struct Row {
  int controlId;
  std::uint32_t PinSwitchSettings::*channel;
};
// The row order here is the order of the strings each case expects, and it differs from the member
// order of the settings literals, which runs pins 12 and 13, 3 and 11, 6 and 14, 1 and 9, then
// SWCAN.
const Row kRows[] = {
    {IDC_PINS_6_14, &PinSwitchSettings::Pins6And14},   {IDC_PINS_3_11, &PinSwitchSettings::Pins3And11},
    {IDC_PINS_12_13, &PinSwitchSettings::Pins12And13}, {IDC_PINS_1_9, &PinSwitchSettings::Pins1And9},
    {IDC_SWCAN_PIN_1, &PinSwitchSettings::SwcanPin1},
};

// Reads a combo box's entries in list order. A failed count is negative, so it yields an empty
// vector.
std::vector<std::string> Items(HWND dialog, int controlId) {
  std::vector<std::string> items;
  const LRESULT count = ::SendDlgItemMessageA(dialog, controlId, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char text[32] = {};
    // The reported length leaves out the terminator, so the strict comparison keeps room for it:
    // 31 characters fit, and a longer entry is recorded as empty text.
    if (::SendDlgItemMessageA(dialog, controlId, CB_GETLBTEXTLEN, i, 0) < static_cast<LRESULT>(sizeof text)) {
      ::SendDlgItemMessageA(dialog, controlId, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    }
    items.emplace_back(text);
  }
  return items;
}

TEST(PinSwitchDialog, ShowsEachChannelAndGivesBackWhatTheListsShow) {
  struct Case {
    PinSwitchSettings given;
    std::vector<std::string> shown;  // in row order
    PinSwitchSettings afterOk;
  };
  // In the second case, pins 6 and 14 hold 0 and pins 3 and 11 hold 13, so the first two rows are
  // blank and both come back as 0. The values with the top bit set check that a large unsigned
  // number is not taken for a negative one or cut down to 1.
  const Case cases[] = {
      // A fresh registration's channels, SWCAN never set.
      {{3, 2, 1, 4, 0}, {"1", "2", "3", "4", ""}, {3, 2, 1, 4, 0}},
      // Outside 1 to 12 shows nothing and gives 0; equal channels are allowed.
      {{12, 13, 0, 12, 5}, {"", "", "12", "12", "5"}, {12, 0, 0, 12, 5}},
      {{0xFFFFFFFFu, 1, 0x80000001u, 11, 13}, {"", "1", "", "11", ""}, {0, 1, 0, 11, 0}},
  };
  const std::vector<std::string> channels = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
  // One dialog object serves every case in turn, so a value left over from one run would show up
  // in the next.
  CPSConfig dialog;
  for (const Case& c : cases) {
    PinSwitchSettings caller = c.given;
    std::vector<std::string> shown;
    const INT_PTR result = DriveModal([&] { return DoModalOnCopy(dialog, &CPSConfig::PinSwitch, caller); },
                                      [&](HWND hwnd) {
                                        for (const Row& row : kRows) {
                                          shown.push_back(ControlText(hwnd, row.controlId));
                                          EXPECT_EQ(Items(hwnd, row.controlId), channels);
                                        }
                                        // The SWCAN row is shown but not offered.
                                        EXPECT_FALSE(ControlEnabled(hwnd, IDC_SWCAN_PIN_1));
                                        EXPECT_FALSE(ControlEnabled(hwnd, IDC_SWCAN_LABEL));
                                        for (const Row& row : kRows) {
                                          if (row.controlId != IDC_SWCAN_PIN_1) {
                                            EXPECT_TRUE(ControlEnabled(hwnd, row.controlId));
                                          }
                                        }
                                        // The controls are read before this click, because OK ends
                                        // the dialog and its windows go with it.
                                        Click(hwnd, IDOK);
                                      });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(caller == c.afterOk);
  }
}

TEST(PinSwitchDialog, AChoiceReachesTheCallerOnlyOnOk) {
  for (int leaveWith : {IDCANCEL, IDOK}) {
    CPSConfig dialog;
    PinSwitchSettings caller{3, 2, 1, 4, 0};
    // List indices count from 0 while channels count from 1, so index 6 is channel 7 and index 8
    // is channel 9. CB_SETCURSEL sends no selection notification, so the dialog has to read the
    // choice from the list itself.
    DriveModal([&] { return DoModalOnCopy(dialog, &CPSConfig::PinSwitch, caller); },
               [&](HWND hwnd) {
                 ASSERT_TRUE(ControlEnabled(hwnd, IDC_PINS_12_13));
                 // The user picks channel 7 for pins 12 and 13, and 9 for pins 1 and 9.
                 ::SendDlgItemMessageA(hwnd, IDC_PINS_12_13, CB_SETCURSEL, 6, 0);
                 ::SendDlgItemMessageA(hwnd, IDC_PINS_1_9, CB_SETCURSEL, 8, 0);
                 Click(hwnd, leaveWith);
               });
    const PinSwitchSettings expected =
        leaveWith == IDOK ? PinSwitchSettings{7, 2, 1, 9, 0} : PinSwitchSettings{3, 2, 1, 4, 0};
    EXPECT_TRUE(caller == expected) << (leaveWith == IDOK ? "OK" : "Cancel");
  }
}

}  // namespace
}  // namespace vorn::testing
