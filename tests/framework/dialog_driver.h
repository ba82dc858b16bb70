#pragma once
// Drives a real modal dialog the way a user would: the dialog runs its modal
// loop on the test's thread while a second thread finds its window and works
// it with window messages.

#include <windows.h>

#include <functional>
#include <string>

namespace vorn::testing {

// Runs `show` (which opens a modal dialog on this thread and returns its end
// code) while `drive` works the dialog from a second thread. `drive` must end
// the dialog; a dialog it leaves open (or one that never appears) fails the
// test and is cancelled.
INT_PTR DriveModal(const std::function<INT_PTR()>& show, const std::function<void(HWND dialog)>& drive);

// The message box owned by `dialog`, once it is shown; nullptr if none comes.
HWND WaitForMessageBox(HWND dialog);
// Waits until the dialog's thread is back in its message loop (so that
// everything a handler does after a nested modal loop has happened).
void WaitForIdle(HWND dialog);

// A user's click: fails the test and does nothing when the control or the
// dialog is disabled. Returns after the click's handler has run.
void Click(HWND dialog, int controlId);
// The same, for a click whose handler opens a modal box: returns at once.
void PostClick(HWND dialog, int controlId);

std::string ControlText(HWND dialog, int controlId);
void SetControlText(HWND dialog, int controlId, const std::string& text);
int CheckState(HWND dialog, int controlId);
bool ControlEnabled(HWND dialog, int controlId);

}  // namespace vorn::testing
