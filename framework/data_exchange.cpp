#include "framework/data_exchange.h"

#include "framework/app_name.h"
#include "framework/dialog.h"
#include "framework/unsigned_decimal.h"

namespace vorn {

void CDataExchange::Fail(int controlId, const std::string& message) {
  failed_ = true;
  // The dialog manager's way to move the focus (it also selects an edit's
  // text). Moved before the message box too, so that the focus the dialog
  // restores when it becomes active again, however late, is this control.
  HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, controlId);
  auto focusControl = [&] {
    if (control) m_pDlgWnd->SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
  };
  focusControl();
  m_pDlgWnd->MessageBox(message, ApplicationName(), MB_ICONEXCLAMATION | MB_OK);
  focusControl();
}

void DDX_Text(CDataExchange* dx, int controlId, std::string& value) {
  if (dx->Failed()) return;
  CWnd control(::GetDlgItem(dx->m_pDlgWnd->m_hWnd, controlId));
  if (dx->m_bSaveAndValidate) {
    value = control.GetWindowText();
  } else {
    control.SetWindowText(value);
  }
}

void DDX_Text(CDataExchange* dx, int controlId, std::uint32_t& value) {
  if (dx->Failed()) return;
  CWnd control(::GetDlgItem(dx->m_pDlgWnd->m_hWnd, controlId));
  if (!dx->m_bSaveAndValidate) {
    control.SetWindowText(std::to_string(value));
    return;
  }
  if (auto number = ParseUnsignedDecimal(control.GetWindowText())) {
    value = *number;
  } else {
    dx->Fail(controlId, "Enter a positive integer.");
  }
}

void DDX_Control(CDataExchange* dx, int controlId, CWnd& control) {
  if (dx->Failed()) return;
  dx->m_pDlgWnd->BindControl(controlId, control);
}

}  // namespace vorn
