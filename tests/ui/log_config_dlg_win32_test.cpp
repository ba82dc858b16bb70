// The logging configuration dialog, driven for real under Wine.
#include "ui/log_config_dlg_win32.h"

#include <gtest/gtest.h>

#include "resources/resource.h"
#include "tests/framework/dialog_driver.h"

namespace vorn::testing {
namespace {

// The fields follow the order in which ReadShown lists the controls, and the expected rows below
// rely on that order.
struct Shown {
  int error, trace, data, append, overwrite;
  bool operator==(const Shown& o) const {
    return error == o.error && trace == o.trace && data == o.data && append == o.append && overwrite == o.overwrite;
  }
};

Shown ReadShown(HWND dialog) {
  return {CheckState(dialog, IDC_LOG_ERROR), CheckState(dialog, IDC_LOG_TRACE), CheckState(dialog, IDC_LOG_DATA),
          CheckState(dialog, IDC_LOG_APPEND), CheckState(dialog, IDC_LOG_OVERWRITE)};
}

// Each row opens the dialog on a word, compares the controls shown, leaves by the given button and
// checks the caller's word. Word 7 shows error, trace and data checked with overwrite selected,
// and OK returns 7 again.
TEST(LogConfigDialog, ShowsTheWordAndGivesItBackRebuiltOnlyOnOk) {
  struct Case {
    LoggingFlags word;
    Shown shown;
    int leaveWith;
    LoggingFlags callerAfter;
  };
  // Overwrite has no bit of its own: it is shown whenever LogAppend is absent, so even word 0 has
  // one method selected.
  const Case cases[] = {
      {0, {0, 0, 0, 0, 1}, IDOK, 0},
      {7, {1, 1, 1, 0, 1}, IDOK, 7},
      {LogAppend, {0, 0, 0, 1, 0}, IDOK, LogAppend},
      {LogError | LogData | LogAppend, {1, 0, 1, 1, 0}, IDOK, LogError | LogData | LogAppend},
      {8, {0, 0, 0, 0, 1}, IDOK, 0},  // bits without a control are dropped on OK
      {8, {0, 0, 0, 0, 1}, IDCANCEL, 8},
  };
  CLogConfig dialog;  // one instance for every opening, as the main dialog keeps it
  for (const Case& c : cases) {
    SCOPED_TRACE("word " + std::to_string(c.word) + (c.leaveWith == IDOK ? " OK" : " Cancel"));
    LoggingFlags caller = c.word;
    Shown shown{};
    // The dialog edits its own Logging field, and the caller's word changes only on OK. That is
    // why word 8 becomes 0 after OK but stays 8 after Cancel.
    const INT_PTR result = DriveModal([&] { return DoModalOnCopy(dialog, &CLogConfig::Logging, caller); },
                                      [&](HWND hwnd) {
                                        // Read before the click, because the controls are gone
                                        // once the dialog has closed.
                                        shown = ReadShown(hwnd);
                                        Click(hwnd, c.leaveWith);
                                      });
    EXPECT_EQ(result, c.leaveWith);
    EXPECT_TRUE(shown == c.shown);
    EXPECT_EQ(caller, c.callerAfter);
  }
}

TEST(LogConfigDialog, TheTwoMethodsExcludeEachOtherAndAppendDecides) {
  CLogConfig dialog;
  // Starting from 0 means overwrite is selected at first, so the first click on append has to
  // switch the method.
  LoggingFlags caller = 0;
  Shown afterAppend{}, afterOverwrite{}, afterAppendAgain{};
  DriveModal([&] { return DoModalOnCopy(dialog, &CLogConfig::Logging, caller); },
             [&](HWND hwnd) {
               Click(hwnd, IDC_LOG_APPEND);
               afterAppend = ReadShown(hwnd);
               Click(hwnd, IDC_LOG_OVERWRITE);
               afterOverwrite = ReadShown(hwnd);
               Click(hwnd, IDC_LOG_APPEND);
               // Checking trace between the method change and OK shows that the flag boxes leave
               // the append and overwrite pair alone.
               Click(hwnd, IDC_LOG_TRACE);
               afterAppendAgain = ReadShown(hwnd);
               Click(hwnd, IDOK);
             });
  EXPECT_TRUE(afterAppend == (Shown{0, 0, 0, 1, 0}));
  EXPECT_TRUE(afterOverwrite == (Shown{0, 0, 0, 0, 1}));
  EXPECT_TRUE(afterAppendAgain == (Shown{0, 1, 0, 1, 0}));
  // The word reflects only the final state: the passing choice of overwrite leaves no trace, and
  // append adds its bit to that of trace.
  EXPECT_EQ(caller, LogTrace | LogAppend);
}

}  // namespace
}  // namespace vorn::testing
