#include "ui/ps_config_dlg_win32.h"

#include <string>

#include "resources/resource.h"

namespace vorn {
namespace {

constexpr std::uint32_t kLastChannel = 12;
constexpr size_t kSwcanRow = 4;

// Item i of a list shows channel i + 1; anything outside 1 to 12 selects nothing.
int ListIndexOfChannel(std::uint32_t channel) {
  return channel >= 1 && channel <= kLastChannel ? static_cast<int>(channel - 1) : -1;
}

// A list with no selection (-1) gives 0, no choice.
std::uint32_t ChannelOfListIndex(int index) { return index >= 0 ? static_cast<std::uint32_t>(index) + 1 : 0; }

}  // namespace

const CPSConfig::Row CPSConfig::kRows[5] = {
    {IDC_PINS_6_14, &PinSwitchSettings::Pins6And14},   {IDC_PINS_3_11, &PinSwitchSettings::Pins3And11},
    {IDC_PINS_12_13, &PinSwitchSettings::Pins12And13}, {IDC_PINS_1_9, &PinSwitchSettings::Pins1And9},
    {IDC_SWCAN_PIN_1, &PinSwitchSettings::SwcanPin1},
};

// No handlers of its own: OK and Cancel are the base class's.
BEGIN_MESSAGE_MAP(CPSConfig, CDialog)
END_MESSAGE_MAP()

CPSConfig::CPSConfig(CWnd* parent) : CDialog(IDD_PS_CONFIG, parent) {}

void CPSConfig::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  for (size_t i = 0; i < std::size(kRows); ++i) DDX_Control(dx, kRows[i].controlId, Channels[i]);
  DDX_Control(dx, IDC_SWCAN_LABEL, SwcanLabel);
}

BOOL CPSConfig::OnInitDialog() {
  CDialog::OnInitDialog();
  for (CComboBox& list : Channels) {
    list.ResetContent();
    for (std::uint32_t channel = 1; channel <= kLastChannel; ++channel) list.AddString(std::to_string(channel));
  }
  // Selected from the last row to the first.
  for (size_t i = std::size(kRows); i-- > 0;) {
    Channels[i].SetCurSel(ListIndexOfChannel(PinSwitch.*kRows[i].channel));
  }
  // The SWCAN channel is shown but not offered.
  SwcanLabel.EnableWindow(FALSE);
  Channels[kSwcanRow].EnableWindow(FALSE);
  return TRUE;
}

void CPSConfig::OnOK() {
  for (size_t i = 0; i < std::size(kRows); ++i) {
    PinSwitch.*kRows[i].channel = ChannelOfListIndex(Channels[i].GetCurSel());
  }
  CDialog::OnOK();
}

}  // namespace vorn
