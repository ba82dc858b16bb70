#pragma once
// CPSConfig: the pin switching configuration dialog (138). Edits `PinSwitch`,
// which the caller sets before DoModal and takes back only on IDOK
// (DoModalOnCopy).

#include <cstdint>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "settings/device_settings.h"

namespace vorn {

class CPSConfig : public CDialog {
 public:
  explicit CPSConfig(CWnd* parent = nullptr);

  PinSwitchSettings PinSwitch;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  // One row per pin pair: its list and its channel number.
  struct Row {
    int controlId;
    std::uint32_t PinSwitchSettings::*channel;
  };
  static const Row kRows[5];

  CComboBox Channels[5];  // in the order of kRows
  CStatic SwcanLabel;

  DECLARE_MESSAGE_MAP()
};

}  // namespace vorn
