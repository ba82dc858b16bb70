// The Detect worker under Wine, in the test namespaces: its real message boxes
// answered as a user would, on a small window holding the combo box and the
// marker the worker uses.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/discovery/dns_packet_builder.h"
#include "tests/discovery/malformed_datagrams.h"
#include "tests/discovery/test_network_win32.h"
#include "ui/detect_worker_win32.h"

namespace vorn::testing {
namespace {

constexpr char kPrompt[] = "Please power on and connect the device(s).\r\nDetect may take some time.";
constexpr char kCompleted[] = "Detect completed.\r\nPlease select the device IP address from the dropdown list.";
constexpr char kWindowClass[] = "VornDetectTestDialog";

int blinkTicks = 0;
HWND blinkMarker = nullptr;

// As the main dialog does: the blink timer is started and stopped on the
// window's own thread, and every timer tick blinks the marker.
LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kBlinkControlMessage) {
    ControlBlinkTimer(window, wParam != FALSE);
    return 0;
  }
  if (message == WM_TIMER && wParam == kBlinkTimerId) {
    ++blinkTicks;
    BlinkActivityIndicator(blinkMarker);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

struct Box {
  HWND window = nullptr;
  HWND owner = nullptr;
};

BOOL CALLBACK FindOwnedBox(HWND window, LPARAM parameter) {
  auto* box = reinterpret_cast<Box*>(parameter);
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  if (std::string(className) == "#32770" && GetWindow(window, GW_OWNER) == box->owner && IsWindowVisible(window)) {
    box->window = window;
    return FALSE;
  }
  return TRUE;
}

HWND MessageBoxOf(HWND owner) {
  Box box{nullptr, owner};
  EnumWindows(FindOwnedBox, reinterpret_cast<LPARAM>(&box));
  return box.window;
}

std::string TextOf(HWND window) {
  std::string text(1024, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Handles this thread's messages (the worker's calls on the dialog need them)
// until `done` holds; false if it never does.
template <typename Done>
bool PumpUntil(Done done) {
  const ULONGLONG giveUp = GetTickCount64() + 60000;
  while (GetTickCount64() < giveUp) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (done()) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return false;
}

struct DetectRun {
  std::vector<std::string> prompts;
  std::vector<std::string> captions;
  bool onlyOkButtons = true;
  bool disabledWhileSearching = false;
  bool markerHiddenAtReport = false;
  std::vector<std::string> listAtPrompt;
  std::vector<std::string> listAtReport;
};

class DetectWorkerTest : public TestNetworkTest {
 protected:
  void SetUp() override {
    TestNetworkTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DialogProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);
    dialog_ = CreateWindowExA(0, kWindowClass, "Config", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 200, nullptr,
                              nullptr, windowClass.hInstance, nullptr);
    deviceList_ = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, 150,
                                  20, 160, 120, dialog_, reinterpret_cast<HMENU>(1024), windowClass.hInstance, nullptr);
    // Visible at the start: the worker must leave it hidden whatever the blink phase.
    marker_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 130, 22, 15, 15, dialog_,
                              reinterpret_cast<HMENU>(1025), windowClass.hInstance, nullptr);
    ASSERT_NE(dialog_, nullptr);
    ASSERT_NE(deviceList_, nullptr);
    ASSERT_NE(marker_, nullptr);
    blinkMarker = marker_;
    blinkTicks = 0;
    // The stored address that the dialog showed before Detect.
    SendMessageA(deviceList_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("192.168.1.1"));
    SendMessageA(deviceList_, CB_SETCURSEL, 0, 0);
  }
  void TearDown() override {
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    TestNetworkTest::TearDown();
  }

  std::vector<std::string> ListItems() const {
    std::vector<std::string> items;
    const LRESULT count = SendMessageA(deviceList_, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::string item(static_cast<std::size_t>(SendMessageA(deviceList_, CB_GETLBTEXTLEN, i, 0)), '\0');
      SendMessageA(deviceList_, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
      items.push_back(item);
    }
    return items;
  }

  // One click on Detect, answered by a user who closes each box with OK.
  DetectRun Detect() {
    DetectRun run;
    EXPECT_TRUE(StartDetect({dialog_, deviceList_, marker_}));
    for (int box = 0; box < 2; ++box) {
      HWND shown = nullptr;
      const bool appeared = PumpUntil([&] {
        shown = MessageBoxOf(dialog_);
        if (box == 1 && shown == nullptr && !IsWindowEnabled(dialog_)) run.disabledWhileSearching = true;
        return shown != nullptr;
      });
      EXPECT_TRUE(appeared) << "message box " << box + 1 << " never appeared";
      if (!appeared) return run;
      if (box == 0) run.listAtPrompt = ListItems();
      if (box == 1) {
        run.markerHiddenAtReport = !IsWindowVisible(marker_);
        run.listAtReport = ListItems();
      }
      run.prompts.push_back(TextOf(GetDlgItem(shown, 0xFFFF)));
      run.captions.push_back(TextOf(shown));
      run.onlyOkButtons = run.onlyOkButtons && GetDlgItem(shown, IDOK) != nullptr &&
                          GetDlgItem(shown, IDCANCEL) == nullptr && GetDlgItem(shown, IDNO) == nullptr;
      SendMessageA(GetDlgItem(shown, IDOK), BM_CLICK, 0, 0);
      PumpUntil([&] { return !IsWindow(shown); });
    }
    EXPECT_TRUE(PumpUntil([&] { return IsWindowEnabled(dialog_) != FALSE; })) << "the dialog was not enabled again";
    return run;
  }

  void ExpectCompleteRun(const DetectRun& run) {
    EXPECT_EQ(run.prompts, (std::vector<std::string>{kPrompt, kCompleted}));
    EXPECT_EQ(run.captions, (std::vector<std::string>{"Info", "Info"}));
    EXPECT_TRUE(run.onlyOkButtons);
    // The search, and the emptying of the list, wait for the user's OK.
    EXPECT_EQ(run.listAtPrompt, std::vector<std::string>{"192.168.1.1"});
    EXPECT_TRUE(run.disabledWhileSearching);
    EXPECT_TRUE(run.markerHiddenAtReport);
    EXPECT_GT(blinkTicks, 0) << "the marker never blinked during the search";
    EXPECT_FALSE(KillTimer(dialog_, kBlinkTimerId)) << "the blink timer outlived the search";
    EXPECT_FALSE(IsWindowVisible(marker_));
    EXPECT_TRUE(IsWindowEnabled(dialog_));
  }

  HWND dialog_ = nullptr;
  HWND deviceList_ = nullptr;
  HWND marker_ = nullptr;
};

TEST_F(DetectWorkerTest, NothingAnswersLeavesTheListEmpty) {
  const DetectRun run = Detect();
  ExpectCompleteRun(run);
  EXPECT_TRUE(run.listAtReport.empty());
  EXPECT_TRUE(ListItems().empty());
  EXPECT_EQ(TextOf(deviceList_), "");
}

// Two devices, repeats and malformed datagrams: each address once, in order of
// first arrival (not the list's sort order), the first one selected.
TEST_F(DetectWorkerTest, ListsEachAddressOnceInOrderOfFirstArrival) {
  const DnsPacket alpha = TypicalResponse("alpha", {10, 78, 0, 3});
  const DnsPacket beta = TypicalResponse("beta", {10, 78, 0, 20});
  ArmCrafted("multicast", WithMalformedBetween({alpha, beta, alpha, beta}, 9));

  const DetectRun run = Detect();
  ExpectCompleteRun(run);
  const std::vector<std::string> expected = {"10.78.0.3", "10.78.0.20"};
  EXPECT_EQ(run.listAtReport, expected);
  EXPECT_EQ(ListItems(), expected);
  EXPECT_EQ(SendMessageA(deviceList_, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(TextOf(deviceList_), "10.78.0.3");
}

TEST_F(DetectWorkerTest, RealResponderListedOnce) {
  StartResponder("VORN-0002", "10.78.0.7");
  const DetectRun run = Detect();
  ExpectCompleteRun(run);
  EXPECT_EQ(ListItems(), (std::vector<std::string>{"10.78.0.7"}));
  EXPECT_EQ(TextOf(deviceList_), "10.78.0.7");
}

}  // namespace
}  // namespace vorn::testing
