#pragma once
// CDialog: a modal dialog from a dialog template of the program's resources.
// The object travels to the dialog procedure in DialogBoxParamA's init
// parameter; every message then goes through one dispatch point, which routes
// it through the message map and never lets an exception cross into user32.

#include <windows.h>

#include <exception>
#include <vector>

#include "framework/data_exchange.h"
#include "framework/wnd.h"

namespace vorn {

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr) : templateId_(templateId), parent_(parent) {}

  // Creates the window from the template and runs its modal loop, owned by the
  // parent or else by the application's main window. Returns the end code, or
  // -1 when the window could not be created or this dialog is already running. An exception thrown
  // by a handler ends the dialog and is rethrown here.
  virtual INT_PTR DoModal();
  void EndDialog(int result);

  // Runs DoDataExchange; false when an exchange failed (the user was told).
  [[nodiscard]] bool UpdateData(bool saveAndValidate = true);

  // Attaches `control` to the window's control `controlId` unless it is
  // attached already; the dialog detaches it when its window is gone.
  void BindControl(int controlId, CWnd& control);

 protected:
  virtual BOOL OnInitDialog();  // members to controls; TRUE: default focus
  virtual void OnOK();          // controls to members, then ends with IDOK
  virtual void OnCancel();      // ends with IDCANCEL
  virtual void DoDataExchange(CDataExchange* dx);

  DECLARE_MESSAGE_MAP()

 private:
  HWND Owner() const;
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  void ReleaseWindow();

  UINT templateId_;
  CWnd* parent_;
  std::vector<CWnd*> boundControls_;
  std::exception_ptr handlerFailure_;
};

// The settings dialogs' protocol: the dialog edits a copy of `value` held in its
// member `field`, and the caller's value changes only when the user leaves with OK.
template <class Dialog, class Value>
INT_PTR DoModalOnCopy(Dialog& dialog, Value Dialog::*field, Value& value) {
  dialog.*field = value;
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK) value = dialog.*field;
  return result;
}

}  // namespace vorn
