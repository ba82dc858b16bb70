// CDialog over a real dialog under Wine: data exchange, message maps, control
// binding and handler failures.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/paint_dc.h"
#include "tests/framework/dialog_driver.h"
#include "tests/framework/probe_dialog_ids.h"

namespace vorn::testing {
namespace {

// The system uses the low four bits of a WM_SYSCOMMAND id for itself, so a command's own id must
// leave them zero. OnSysCommand masks them off: 0x0013 & 0xFFF0 is 0x0010, still this command.
constexpr UINT kAboutCommand = 0x0010;

// Records what its handlers saw. The handlers run on the test's thread inside DoModal, and the
// tests read the records after DriveModal has returned, so no locking is needed.
class ProbeDialog : public CDialog {
 public:
  ProbeDialog() : CDialog(IDD_PROBE) {}

  std::string Text;
  std::uint32_t Number = 0;
  bool ThrowOnPress = false;

  int Presses = 0;
  bool PressButtonBound = false;  // the bound control was this window's at the press
  HWND PressWindow = nullptr;
  std::vector<UINT> SysCommands;
  UINT_PTR LastTimer = 0;
  int Paints = 0;
  HICON DragIcon = ::LoadIconA(nullptr, MAKEINTRESOURCEA(32512));  // IDI_APPLICATION
  CButton PressButton;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PROBE_PRESS, PressButton);
    DDX_Text(dx, IDC_PROBE_TEXT, Text);
    DDX_Text(dx, IDC_PROBE_NUMBER, Number);
  }

 private:
  void OnPress() {
    ++Presses;
    PressWindow = PressButton.m_hWnd;
    // The null test comes first because GetDlgItem also answers null for a control it cannot find,
    // and two nulls would compare equal.
    PressButtonBound = PressButton.m_hWnd && PressButton.m_hWnd == ::GetDlgItem(m_hWnd, IDC_PROBE_PRESS);
    // Thrown last, so the press is already recorded when the handler fails.
    if (ThrowOnPress) throw std::runtime_error("handler failed");
  }
  void OnSysCommand(UINT id, LPARAM lParam) {
    SysCommands.push_back(id);
    if ((id & 0xFFF0) != kAboutCommand) CDialog::OnSysCommand(id, lParam);
  }
  void OnPaint() {
    // The base class's paint handler is not called, so validating the window is left to this
    // object. With an update region remaining, WM_PAINT would keep coming.
    CPaintDC dc(*this);
    ++Paints;
  }
  HCURSOR OnQueryDragIcon() { return DragIcon; }
  void OnTimer(UINT_PTR id) {
    LastTimer = id;
    CDialog::OnTimer(id);
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProbeDialog, CDialog)
ON_BN_CLICKED(IDC_PROBE_PRESS, &ProbeDialog::OnPress)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(DialogDataExchange, MembersReachTheControlsAndComeBackOnlyOnOk) {
  struct Case {
    int button;
    INT_PTR result;
    std::string text;
    std::uint32_t number;
  };
  // Both cases make the same edits. OK brings back "second" and 42; Cancel must leave "first" and
  // 4294967295, the largest 32-bit value, which signed formatting would show as -1.
  const Case cases[] = {
      {IDOK, IDOK, "second", 42},
      {IDCANCEL, IDCANCEL, "first", 4294967295u},
  };
  for (const Case& c : cases) {
    ProbeDialog dialog;
    dialog.Text = "first";
    dialog.Number = 4294967295u;
    std::string shownText, shownNumber;
    const INT_PTR result = DriveModal([&] { return dialog.DoModal(); },
                                      [&](HWND hwnd) {
                                        shownText = ControlText(hwnd, IDC_PROBE_TEXT);
                                        shownNumber = ControlText(hwnd, IDC_PROBE_NUMBER);
                                        SetControlText(hwnd, IDC_PROBE_TEXT, "second");
                                        // The blanks are deliberate: they must be skipped, so that
                                        // OK still yields 42.
                                        SetControlText(hwnd, IDC_PROBE_NUMBER, " 42 ");
                                        Click(hwnd, c.button);
                                      });
    EXPECT_EQ(shownText, "first");
    EXPECT_EQ(shownNumber, "4294967295");
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(dialog.Text, c.text);
    EXPECT_EQ(dialog.Number, c.number);
  }
}

TEST(DialogDataExchange, ANonNumberIsRefusedAndTheDialogStaysOpen) {
  // The texts cover an empty field, letters, signs, trailing characters, an inner blank and a hex
  // prefix. 4294967296 is one more than 32 bits can hold, and 99999999999 is far beyond it.
  const char* const refused[] = {"", "abc", "-1", "+1", "4294967296", "99999999999", "12x", "1 2", "0x10"};
  for (const char* text : refused) {
    SCOPED_TRACE(std::string("text \"") + text + "\"");
    ProbeDialog dialog;
    dialog.Number = 5;
    std::string boxText;
    bool openAfterBox = false;
    bool focusInNumber = false;
    const INT_PTR result = DriveModal([&] { return dialog.DoModal(); },
                                      [&](HWND hwnd) {
                                        SetControlText(hwnd, IDC_PROBE_NUMBER, text);
                                        // A sent click would return only after the box had closed,
                                        // yet this same thread has to close it.
                                        PostClick(hwnd, IDOK);  // opens the message box
                                        HWND box = WaitForMessageBox(hwnd);
                                        // ASSERT_NE leaves only this lambda. DriveModal then
                                        // cancels what is still open, and the checks after it run
                                        // all the same.
                                        ASSERT_NE(box, nullptr) << "no message box";
                                        // 0xFFFF is the id of the static control that holds a
                                        // message box's text.
                                        boxText = ControlText(box, 0xFFFF);
                                        ::SendMessageA(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
                                        // The box's click can return before the code that opened
                                        // the box has resumed. Without this wait, the visibility
                                        // and focus checks could run too early.
                                        WaitForIdle(hwnd);
                                        openAfterBox = ::IsWindow(hwnd) && ::IsWindowVisible(hwnd);
                                        // GetFocus would answer for the calling thread only, so
                                        // the focus is asked of the dialog's thread. The call
                                        // fails unless cbSize is set.
                                        GUITHREADINFO gui{};
                                        gui.cbSize = sizeof gui;
                                        ::GetGUIThreadInfo(::GetWindowThreadProcessId(hwnd, nullptr), &gui);
                                        focusInNumber = gui.hwndFocus == ::GetDlgItem(hwnd, IDC_PROBE_NUMBER);
                                        // A good number after the refusal shows that the dialog
                                        // still works, and it lets OK end the drive.
                                        SetControlText(hwnd, IDC_PROBE_NUMBER, "7");
                                        Click(hwnd, IDOK);
                                      });
    EXPECT_EQ(boxText, "Enter a positive integer.");
    EXPECT_TRUE(openAfterBox);
    EXPECT_TRUE(focusInNumber);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.Number, 7u);
  }
}

TEST(DialogMessageMap, EachShapeReachesItsHandlerAndTheRestGoesToDefault) {
  ProbeDialog dialog;
  LRESULT dragIcon = 0;
  BOOL stillToPaint = TRUE;
  bool openAfterAbout = false;
  const INT_PTR result = DriveModal([&] { return dialog.DoModal(); },
                                    [&](HWND hwnd) {
                                      Click(hwnd, IDC_PROBE_PRESS);
                                      ::SendMessageA(hwnd, WM_TIMER, 7, 0);
                                      // WM_QUERYDRAGICON is one of the few messages whose result a
                                      // dialog procedure returns directly, so the handler's icon
                                      // must arrive here as the send's own result.
                                      dragIcon = ::SendMessageA(hwnd, WM_QUERYDRAGICON, 0, 0);
                                      ::InvalidateRect(hwnd, nullptr, TRUE);
                                      ::UpdateWindow(hwnd);
                                      // InvalidateRect made an update region and UpdateWindow had
                                      // it painted at once. With a null rectangle this call only
                                      // tells whether a region remains, which would mean the
                                      // handler left it unvalidated.
                                      stillToPaint = ::GetUpdateRect(hwnd, nullptr, FALSE);
                                      // Taken by the handler, with any low bits.
                                      ::SendMessageA(hwnd, WM_SYSCOMMAND, kAboutCommand | 0x3, 0);
                                      openAfterAbout = ::IsWindowVisible(hwnd);
                                      // Left to the default processing: closes the dialog.
                                      ::SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                                    });
  EXPECT_EQ(dialog.Presses, 1);
  EXPECT_EQ(dialog.LastTimer, 7u);
  EXPECT_EQ(dragIcon, reinterpret_cast<LRESULT>(dialog.DragIcon));
  // A lower bound, since showing the dialog may cause paints besides the forced one.
  EXPECT_GE(dialog.Paints, 1);
  EXPECT_FALSE(stillToPaint);
  EXPECT_TRUE(openAfterAbout);
  // The handler gets the id with its low bits intact, 0x0013, and sees SC_CLOSE before passing it
  // on.
  EXPECT_EQ(dialog.SysCommands, (std::vector<UINT>{kAboutCommand | 0x3, SC_CLOSE}));
  // The default processing turns SC_CLOSE into WM_CLOSE, which a dialog treats as a press of
  // Cancel.
  EXPECT_EQ(result, IDCANCEL);
}

TEST(DialogControlBinding, FollowsEachOpeningOfTheSameObject) {
  ProbeDialog dialog;
  HWND firstPressWindow = nullptr;
  for (int opening = 0; opening < 2; ++opening) {
    // Cleared for each opening, so that the second cannot pass on what the first one recorded.
    dialog.PressButtonBound = false;
    DriveModal([&] { return dialog.DoModal(); },
               [&](HWND hwnd) {
                 Click(hwnd, IDC_PROBE_PRESS);
                 Click(hwnd, IDCANCEL);
               });
    EXPECT_TRUE(dialog.PressButtonBound) << "opening " << opening;
    EXPECT_EQ(dialog.PressButton.m_hWnd, nullptr) << "still bound after the window was gone";
    if (opening == 0) firstPressWindow = dialog.PressWindow;
  }
  // One object, two windows: a binding kept from the first opening would give the same handle
  // again.
  EXPECT_NE(dialog.PressWindow, firstPressWindow);
}

TEST(DialogHandlerFailure, EndsTheDialogAndIsRethrownByDoModal) {
  ProbeDialog dialog;
  dialog.ThrowOnPress = true;
  HWND window = nullptr;
  // The exception leaves DoModal on this thread and passes through DriveModal, which joins the
  // driver before rethrowing. So `window` is already written when it is read below.
  EXPECT_THROW(DriveModal([&] { return dialog.DoModal(); },
                          [&](HWND hwnd) {
                            window = hwnd;
                            Click(hwnd, IDC_PROBE_PRESS);
                          }),
               std::runtime_error);
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST(DialogModalOnCopy, TheCallersValueChangesOnlyOnOk) {
  for (int button : {IDOK, IDCANCEL}) {
    ProbeDialog dialog;
    std::string callers = "caller";
    // The caller's string goes in through the named member, as the first check in the drive shows,
    // and the edit comes back to it only when the dialog ends with OK.
    DriveModal([&] { return DoModalOnCopy(dialog, &ProbeDialog::Text, callers); },
               [&](HWND hwnd) {
                 EXPECT_EQ(ControlText(hwnd, IDC_PROBE_TEXT), "caller");
                 SetControlText(hwnd, IDC_PROBE_TEXT, "edited");
                 Click(hwnd, button);
               });
    EXPECT_EQ(callers, button == IDOK ? "edited" : "caller");
  }
}

}  // namespace
}  // namespace vorn::testing
