/*
 * Forwards window operations to the ANSI Win32 calls on m_hWnd and routes messages to member
 * handlers. For a dialog, CDialog::Dispatch hands each message after WM_INITDIALOG to OnWndMsg,
 * which looks up an entry along the chain of message maps and runs its thunk. passToDefault_
 * carries the handler's wish to leave the message to default processing back to OnWndMsg.
 */
#include "framework/wnd.h"

#include <vector>

namespace vorn {

// The window itself lives on. CDialog::ReleaseWindow relies on the cleared handle, because
// BindControl skips a control that still has one.
HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  m_hWnd = nullptr;
  return hwnd;
}

CWnd CWnd::GetDlgItem(int id) const { return CWnd(::GetDlgItem(m_hWnd, id)); }

void CWnd::SetWindowText(const std::string& text) { ::SetWindowTextA(m_hWnd, text.c_str()); }

std::string CWnd::GetWindowText() const {
  const int length = ::GetWindowTextLengthA(m_hWnd);
  if (length <= 0) return {};
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  // The text may have changed since its length was asked: keep what was copied.
  const int copied = ::GetWindowTextA(m_hWnd, buffer.data(), static_cast<int>(buffer.size()));
  return std::string(buffer.data(), static_cast<size_t>(copied > 0 ? copied : 0));
}

BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
void CWnd::GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }

// Returns only after the window has processed the message, so callers may pass pointers to local
// buffers.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

int CWnd::MessageBox(const std::string& text, const std::string& caption, UINT type) {
  return ::MessageBoxA(m_hWnd, text.c_str(), caption.c_str(), type);
}

// Without a callback the timer arrives as WM_TIMER, which ON_WM_TIMER routes to OnTimer.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs) { return ::SetTimer(m_hWnd, id, elapseMs, nullptr); }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
HMENU CWnd::GetSystemMenu(BOOL revert) const { return ::GetSystemMenu(m_hWnd, revert); }

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

// The root of the chain: its null base ends the walk in FindEntry, and its table holds just the
// terminator.
const MessageMap* CWnd::GetThisMessageMap() {
  static const MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
  static const MessageMap map{nullptr, entries};
  return &map;
}

const MessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

const MessageMapEntry* CWnd::FindEntry(UINT message, WPARAM wParam) const {
  // The virtual call starts at the most derived class, so a dialog's own IDOK entry hides the one
  // in CDialog.
  for (const MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
    for (const MessageMapEntry* e = map->entries; e->invoke; ++e) {
      if (e->message != message) continue;
      // A click on IDOK (1) arrives with 1 in the low word and BN_CLICKED (0) in the high word.
      if (message == WM_COMMAND && (e->controlId != LOWORD(wParam) || e->notificationCode != HIWORD(wParam))) {
        continue;
      }
      return e;
    }
  }
  return nullptr;
}

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  const MessageMapEntry* entry = FindEntry(message, wParam);
  if (!entry) return false;
  // Handlers may run nested message loops (message boxes, modal dialogs) that
  // route other messages here: keep each message's request apart.
  const bool outer = passToDefault_;
  passToDefault_ = false;
  // A destructor restores the flag even when the handler throws, on the way to the catch in
  // CDialog::Dispatch.
  struct Restore {
    bool& flag;
    bool saved;
    ~Restore() { flag = saved; }
  } restore{passToDefault_, outer};
  entry->invoke(*this, wParam, lParam, result);
  // Read before the destructor above puts the outer value back. False makes Dispatch return FALSE,
  // which leaves the message to the dialog manager.
  return !passToDefault_;
}

void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnPaint() { Default(); }
HCURSOR CWnd::OnQueryDragIcon() {
  Default();
  return nullptr;
}
void CWnd::OnTimer(UINT_PTR) { Default(); }

}  // namespace vorn
