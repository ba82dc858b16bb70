/*
 * Runs a modal dialog on the calling thread while a second thread polls for its window and works
 * it through messages. DriveModal starts that thread, calls `show`, then joins it; three atomic
 * flags tell each side how far the other has come. Every window search goes through one
 * enumeration of a thread's visible dialogs, and ownership tells the results apart: the driven
 * dialog has no owner, while a message box over it is owned by the dialog.
 */
#include "tests/framework/dialog_driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace vorn::testing {
namespace {

// Long enough for a slow machine; only a broken test ever waits this long.
constexpr int kWaitStepMs = 10;
// 3000 steps of 10 ms give a limit of about 30 seconds, somewhat more because each search takes
// time too.
constexpr int kWaitSteps = 3000;

bool IsDialogClass(HWND hwnd) {
  // A longer class name is cut to 15 characters, which still cannot equal the six-character name
  // compared below.
  char name[16] = {};
  ::GetClassNameA(hwnd, name, sizeof name);
  // The system's own window class for dialogs. Message boxes have it as well, so one search finds
  // both.
  return std::string(name) == "#32770";
}

BOOL CALLBACK CollectVisibleDialog(HWND hwnd, LPARAM list) {
  if (::IsWindowVisible(hwnd) && IsDialogClass(hwnd)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  return TRUE;
}

std::vector<HWND> VisibleDialogsOf(DWORD threadId) {
  std::vector<HWND> found;
  ::EnumThreadWindows(threadId, &CollectVisibleDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Polls until `find` answers a window, `stop` is set, or the wait limit passes.
template <class Find>
HWND WaitFor(Find find, const std::atomic<bool>* stop = nullptr) {
  for (int step = 0; step < kWaitSteps; ++step) {
    if (HWND hwnd = find()) return hwnd;
    // Tested after `find`, so a window that is already up is still returned when `stop` is set.
    if (stop && *stop) return nullptr;
    ::Sleep(kWaitStepMs);
  }
  return nullptr;
}

}  // namespace

INT_PTR DriveModal(const std::function<INT_PTR()>& show, const std::function<void(HWND dialog)>& drive) {
  const DWORD threadId = ::GetCurrentThreadId();
  std::atomic<bool> shown{false};
  std::atomic<bool> returned{false};
  std::atomic<bool> leftOpen{false};
  std::thread driver([&] {
    HWND dialog = WaitFor(
        [&]() -> HWND {
          for (HWND hwnd : VisibleDialogsOf(threadId)) {
            if (!::GetWindow(hwnd, GW_OWNER)) return hwnd;
          }
          return nullptr;
        },
        &returned);
    // Either `show` returned before a dialog was seen or the wait ran out; `shown` stays false and
    // the check after the join reports it.
    if (!dialog) return;
    shown = true;
    drive(dialog);
    // Whatever the drive left open is cancelled, so that the test ends.
    for (int step = 0; step < kWaitSteps && !returned; ++step) {
      const std::vector<HWND> open = VisibleDialogsOf(threadId);
      if (open.empty()) break;
      // From step 101, about one second in, the cancel is repeated at each step, because closing a
      // message box may only uncover the dialog below it. It is posted so that this thread never
      // blocks on a handler.
      if (step > 100) {  // a dialog ending by itself is gone well before this
        leftOpen = true;
        for (HWND hwnd : open) ::PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      }
      ::Sleep(kWaitStepMs);
    }
  });
  INT_PTR result = -1;
  try {
    result = show();
  } catch (...) {
    // The flag must be set before the join, or the driver could go on polling up to its limit. The
    // join must come before the rethrow: destroying a joinable std::thread ends the process, and
    // the driver uses locals of this function.
    returned = true;
    driver.join();
    throw;
  }
  returned = true;
  driver.join();
  EXPECT_TRUE(shown) << "the dialog never appeared";
  EXPECT_FALSE(leftOpen) << "the dialog (or a box over it) was left open";
  return result;
}

HWND WaitForMessageBox(HWND dialog) {
  const DWORD threadId = ::GetWindowThreadProcessId(dialog, nullptr);
  return WaitFor([&]() -> HWND {
    for (HWND hwnd : VisibleDialogsOf(threadId)) {
      if (::GetWindow(hwnd, GW_OWNER) == dialog) return hwnd;
    }
    return nullptr;
  });
}

// WM_NULL asks for nothing; a send from another thread returns only once the receiving thread has
// got round to taking messages again.
void WaitForIdle(HWND dialog) { ::SendMessageA(dialog, WM_NULL, 0, 0); }

// A BM_CLICK message would reach a disabled control or a dialog blocked by its message box, which
// a mouse could not. The EXPECT lines only report, so the result is what holds the click back.
static bool ClickableByUser(HWND dialog, int controlId) {
  HWND control = ::GetDlgItem(dialog, controlId);
  EXPECT_NE(control, nullptr) << "no control " << controlId;
  EXPECT_TRUE(control && ::IsWindowEnabled(control)) << "control " << controlId << " is disabled";
  EXPECT_TRUE(::IsWindowEnabled(dialog)) << "the dialog is disabled";
  return control && ::IsWindowEnabled(control) && ::IsWindowEnabled(dialog);
}

void Click(HWND dialog, int controlId) {
  if (ClickableByUser(dialog, controlId)) ::SendMessageA(::GetDlgItem(dialog, controlId), BM_CLICK, 0, 0);
}

void PostClick(HWND dialog, int controlId) {
  if (ClickableByUser(dialog, controlId)) ::PostMessageA(::GetDlgItem(dialog, controlId), BM_CLICK, 0, 0);
}

std::string ControlText(HWND dialog, int controlId) {
  char text[1024] = {};
  const UINT length = ::GetDlgItemTextA(dialog, controlId, text, sizeof text);
  return std::string(text, length < sizeof text ? length : 0);
}

void SetControlText(HWND dialog, int controlId, const std::string& text) {
  ::SetDlgItemTextA(dialog, controlId, text.c_str());
}

int CheckState(HWND dialog, int controlId) { return static_cast<int>(::IsDlgButtonChecked(dialog, controlId)); }

bool ControlEnabled(HWND dialog, int controlId) { return ::IsWindowEnabled(::GetDlgItem(dialog, controlId)) != 0; }

}  // namespace vorn::testing
