#include "framework/dialog.h"

#include <utility>

#include "framework/win_app.h"

namespace vorn {

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_BN_CLICKED(IDOK, &CDialog::OnOK)
ON_BN_CLICKED(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

HWND CDialog::Owner() const {
  if (parent_) return parent_->m_hWnd;
  // Without a parent the dialog belongs to the application's main window (or
  // the popup last active over it), which it disables while it runs: a settings
  // dialog or the About box is modal to the main dialog.
  const CWinApp* app = AfxGetApp();
  HWND main = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
  if (!main || !::IsWindow(main)) return nullptr;
  while (::GetWindowLongPtrA(main, GWL_STYLE) & WS_CHILD) main = ::GetParent(main);
  return main ? ::GetLastActivePopup(main) : nullptr;
}

INT_PTR CDialog::DoModal() {
  // One window per dialog object: a second DoModal while it runs is refused.
  if (m_hWnd) return -1;
  handlerFailure_ = nullptr;
  const INT_PTR result = ::DialogBoxParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId_), Owner(),
                                           &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  ReleaseWindow();
  if (handlerFailure_) std::rethrow_exception(std::exchange(handlerFailure_, nullptr));
  return result;
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

bool CDialog::UpdateData(bool saveAndValidate) {
  CDataExchange dx(*this, saveAndValidate);
  DoDataExchange(&dx);
  return !dx.Failed();
}

void CDialog::BindControl(int controlId, CWnd& control) {
  if (control.m_hWnd) return;
  control.Attach(::GetDlgItem(m_hWnd, controlId));
  boundControls_.push_back(&control);
}

BOOL CDialog::OnInitDialog() {
  // Showing values validates nothing: there is no result to look at.
  CDataExchange dx(*this, false);
  DoDataExchange(&dx);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(true)) return;  // the user was told; the dialog stays open
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::ReleaseWindow() {
  for (CWnd* control : boundControls_) control->Detach();
  boundControls_.clear();
  m_hWnd = nullptr;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CDialog* self;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<CDialog*>(lParam);
    ::SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
    self->m_hWnd = hwnd;
  } else {
    // Messages before WM_INITDIALOG (WM_SETFONT) find no object yet.
    self = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(hwnd, DWLP_USER));
  }
  return self ? self->Dispatch(message, wParam, lParam) : FALSE;
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    if (message == WM_INITDIALOG) return OnInitDialog();
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, result)) return FALSE;
    // The few messages whose result a dialog procedure returns directly.
    if (message == WM_QUERYDRAGICON) return static_cast<INT_PTR>(result);
    ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
    return TRUE;
  } catch (...) {
    if (!handlerFailure_) handlerFailure_ = std::current_exception();
    ::EndDialog(m_hWnd, -1);
    return TRUE;
  }
}

}  // namespace vorn
