#pragma once
// The control classes our dialogs bind with DDX_Control.

#include <string>

#include "framework/wnd.h"

namespace vorn {

class CButton : public CWnd {
 public:
  int GetCheck() const;  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE
  void SetCheck(int state);
};

class CComboBox : public CWnd {
 public:
  void ResetContent();
  int AddString(const std::string& text);
  int InsertString(int index, const std::string& text);
  int SetCurSel(int index);  // -1 clears the selection
  int GetCurSel() const;     // CB_ERR (-1) when nothing is selected
  int GetCount() const;
  // The item's text; empty for an index that holds no item.
  std::string GetLBText(int index) const;
};

class CStatic : public CWnd {};

}  // namespace vorn
