#pragma once
// The Detect button's work: a search on a worker thread that fills the
// dialog's address list while the dialog is disabled and a marker blinks.

#include <windows.h>

namespace vorn {

// The three windows of the main dialog that the worker uses.
struct DetectTarget {
  HWND dialog;
  HWND deviceList;         // combo box 1024
  HWND activityIndicator;  // static 1025
};

// Timer of the dialog that blinks the marker during a search; its WM_TIMER
// handler calls BlinkActivityIndicator.
inline constexpr UINT_PTR kBlinkTimerId = 1;
inline constexpr UINT kBlinkPeriodMs = 500;

// A timer belongs to the thread that owns its window, so the worker cannot
// start or stop the dialog's timer itself: it sends the dialog this message
// (wParam TRUE to start, FALSE to stop), whose handler calls ControlBlinkTimer
// on the dialog's thread.
inline constexpr UINT kBlinkControlMessage = WM_APP + 1;
void ControlBlinkTimer(HWND dialog, bool start);

// Starts the worker thread and returns at once; nothing waits for it. False
// when the thread could not be started.
[[nodiscard]] bool StartDetect(const DetectTarget& target);

// The worker's whole run, on the calling thread: prompt, search, fill the list
// with each address once in order of first arrival, report. The dialog's
// thread must keep handling messages meanwhile.
void RunDetectWorker(const DetectTarget& target);

// Shows the marker when hidden, hides it when shown.
void BlinkActivityIndicator(HWND marker);

}  // namespace vorn
