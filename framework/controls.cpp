/*
 * Turns each control operation into window messages sent through CWnd::SendMessage to the attached
 * window. Check state, items and selection live in the control itself, so nothing here can get out
 * of step with it. Reading an item's text takes two messages, the length first and then the copy.
 */
#include "framework/controls.h"

#include <algorithm>
#include <vector>

namespace vorn {

int CButton::GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
void CButton::SetCheck(int state) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(state)); }

void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }

int CComboBox::AddString(const std::string& text) {
  return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

// Unlike AddString, this ignores a sorted list's order; index -1 appends.
int CComboBox::InsertString(int index, const std::string& text) {
  return static_cast<int>(
      SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str())));
}

// The control answers CB_ERR for -1 too, so that result is no failure when clearing.
int CComboBox::SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }

int CComboBox::GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
int CComboBox::GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }

std::string CComboBox::GetLBText(int index) const {
  const LRESULT length = SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
  if (length == CB_ERR || length <= 0) return {};
  // The reported length leaves out the terminating zero: a four-character item needs five bytes.
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  const LRESULT copied = SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
  if (copied == CB_ERR || copied <= 0) return {};
  // Never trust the copy beyond the room it was given.
  return std::string(buffer.data(), std::min(static_cast<size_t>(copied), static_cast<size_t>(length)));
}

}  // namespace vorn
