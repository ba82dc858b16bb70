#include "ui/detect_worker_win32.h"

#include <cstdio>
#include <memory>
#include <string>

#include "base/kernel_handle_win32.h"
#include "discovery/address_list.h"
#include "discovery/listening_window.h"
#include "discovery/mdns_query.h"
#include "discovery/query_devices_win32.h"

namespace vorn {
namespace {

constexpr char kInfoCaption[] = "Info";
constexpr char kPromptText[] = "Please power on and connect the device(s).\r\nDetect may take some time.";
constexpr char kCompletedText[] = "Detect completed.\r\nPlease select the device IP address from the dropdown list.";

// Appends each address at the end (the list's sort style does not reorder
// inserted items) and selects the first. The list was emptied before the
// search and the dialog is disabled, so in-memory de-duplication gives the
// same items as comparing with each list item.
void FillDeviceList(HWND list, const DiscoveredDevices& devices) {
  LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0);
  if (count < 0) count = 0;
  bool inserted = false;
  for (std::uint32_t address : UniqueAddresses(devices)) {
    const std::string text = FormatIPv4(address);
    const LRESULT at =
        SendMessageA(list, CB_INSERTSTRING, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(text.c_str()));
    if (at < 0) continue;
    count = at + 1;
    inserted = true;
  }
  if (inserted) SendMessageA(list, CB_SETCURSEL, 0, 0);
}

DWORD WINAPI DetectThread(LPVOID parameter) {
  const std::unique_ptr<DetectTarget> target(static_cast<DetectTarget*>(parameter));
  RunDetectWorker(*target);
  return 0;
}

}  // namespace

void RunDetectWorker(const DetectTarget& target) {
  MessageBoxA(target.dialog, kPromptText, kInfoCaption, MB_OK);
  EnableWindow(target.dialog, FALSE);
  SendMessageA(target.dialog, kBlinkControlMessage, TRUE, 0);
  SendMessageA(target.deviceList, CB_RESETCONTENT, 0, 0);

  const SearchOutcome search = QueryDevices(kDeviceServiceWord, kDetectQuietSeconds);
  if (search.Failed()) {
    // The dialog's fixed line; the search then found nothing.
    std::fputs("\nWinsock err!\n", stdout);
    std::fflush(stdout);
  }
  FillDeviceList(target.deviceList, search.devices);

  SendMessageA(target.dialog, kBlinkControlMessage, FALSE, 0);
  ShowWindow(target.activityIndicator, SW_HIDE);
  MessageBoxA(target.dialog, kCompletedText, kInfoCaption, MB_OK);
  EnableWindow(target.dialog, TRUE);
}

bool StartDetect(const DetectTarget& target) {
  auto parameter = std::make_unique<DetectTarget>(target);
  // Nothing waits for the thread: its handle is closed at once.
  const UniqueKernelHandle thread(CreateThread(nullptr, 0, DetectThread, parameter.get(), 0, nullptr));
  if (!thread.IsValid()) return false;
  parameter.release();  // the thread owns it now
  return true;
}

void ControlBlinkTimer(HWND dialog, bool start) {
  if (start) {
    SetTimer(dialog, kBlinkTimerId, kBlinkPeriodMs, nullptr);
  } else {
    KillTimer(dialog, kBlinkTimerId);
  }
}

void BlinkActivityIndicator(HWND marker) { ShowWindow(marker, IsWindowVisible(marker) ? SW_HIDE : SW_SHOW); }

}  // namespace vorn
