#pragma once
// CWnd: a non-owning wrapper of a window handle, with the window operations
// our dialogs use and the message routing through message maps.

#include <windows.h>

#include <string>

#include "framework/message_map.h"

namespace vorn {

class CWnd {
 public:
  explicit CWnd(HWND hwnd = nullptr) : m_hWnd(hwnd) {}
  virtual ~CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd;
  HWND GetSafeHwnd() const { return m_hWnd; }
  void Attach(HWND hwnd) { m_hWnd = hwnd; }
  HWND Detach();

  CWnd GetDlgItem(int id) const;
  void SetWindowText(const std::string& text);
  std::string GetWindowText() const;
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL ShowWindow(int command);
  BOOL IsWindowVisible() const;
  BOOL IsIconic() const;
  void GetClientRect(RECT* rect) const;
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  int MessageBox(const std::string& text, const std::string& caption, UINT type = MB_OK);
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
  BOOL KillTimer(UINT_PTR id);
  HMENU GetSystemMenu(BOOL revert) const;
  HICON SetIcon(HICON icon, BOOL big);

  // Routes a message through the class's message map chain. False when no
  // entry takes it or its handler asked for default processing.
  bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

 protected:
  static const MessageMap* GetThisMessageMap();
  virtual const MessageMap* GetMessageMap() const;

  // Asks for the system's default processing of the message being handled,
  // which runs once the handler has returned.
  void Default() { passToDefault_ = true; }

  // Base handlers: each leaves the message to default processing.
  void OnSysCommand(UINT id, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnTimer(UINT_PTR id);

 private:
  const MessageMapEntry* FindEntry(UINT message, WPARAM wParam) const;
  bool passToDefault_ = false;
};

}  // namespace vorn
