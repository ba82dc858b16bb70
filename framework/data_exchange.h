#pragma once
// Data exchange between a dialog's members and its controls.

#include <windows.h>

#include <cstdint>
#include <string>

namespace vorn {

class CDialog;
class CWnd;

class CDataExchange {
 public:
  CDataExchange(CDialog& dialog, bool saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(&dialog) {}

  // True: controls to members (and validation); false: members to controls.
  const bool m_bSaveAndValidate;
  CDialog* const m_pDlgWnd;

  // Once an exchange has failed, the remaining exchanges of the pass do nothing.
  bool Failed() const { return failed_; }
  // Tells the user what is wrong, puts the focus into the control and fails the pass.
  void Fail(int controlId, const std::string& message);

 private:
  bool failed_ = false;
};

void DDX_Text(CDataExchange* dx, int controlId, std::string& value);
// Unsigned decimal text; a text that is not such a number fails the exchange
// with "Enter a positive integer.".
void DDX_Text(CDataExchange* dx, int controlId, std::uint32_t& value);
// Attaches `control` to the dialog's control once per window lifetime.
void DDX_Control(CDataExchange* dx, int controlId, CWnd& control);

}  // namespace vorn
