/*
 * Turns the logging word into tick boxes and back. On opening, the bits of Logging set the record
 * boxes and the append or overwrite choice; on OK the word is built anew from the boxes.
 */
#include "ui/log_config_dlg_win32.h"

#include <iterator>

#include "resources/resource.h"

namespace vorn {
BEGIN_MESSAGE_MAP(CLogConfig, CDialog)
ON_BN_CLICKED(IDC_LOG_APPEND, &CLogConfig::OnAppendLogs)
ON_BN_CLICKED(IDC_LOG_OVERWRITE, &CLogConfig::OnOverwriteLogs)
END_MESSAGE_MAP()

CLogConfig::CLogConfig(CWnd* parent) : CDialog(IDD_LOG_CONFIG, parent) {}

void CLogConfig::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_LOG_OVERWRITE, OverwriteLogs);
  DDX_Control(dx, IDC_LOG_APPEND, AppendLogs);
  DDX_Control(dx, IDC_LOG_DATA, Data);
  DDX_Control(dx, IDC_LOG_TRACE, Trace);
  DDX_Control(dx, IDC_LOG_ERROR, Error);
}

// Pairs each record box with its bit, for both showing and rebuilding. A new kind needs a row here
// and its control bound in DoDataExchange.
const CLogConfig::RecordKind CLogConfig::kRecordKinds[3] = {
    {&CLogConfig::Error, LogError},
    {&CLogConfig::Trace, LogTrace},
    {&CLogConfig::Data, LogData},
};

BOOL CLogConfig::OnInitDialog() {
  CDialog::OnInitDialog();
  ShowMethod((Logging & LogAppend) != 0);
  // Shown Data first, Error last: the reverse of the rebuild's order.
  for (auto kind = std::rbegin(kRecordKinds); kind != std::rend(kRecordKinds); ++kind) {
    (this->*kind->box).SetCheck((Logging & kind->bit) ? BST_CHECKED : BST_UNCHECKED);
  }
  return TRUE;
}

void CLogConfig::OnOK() {
  // Rebuilt from the controls alone: bits without a control are dropped, and
  // the method follows "Append Logs".
  LoggingFlags word = 0;
  for (const RecordKind& kind : kRecordKinds) {
    if ((this->*kind.box).GetCheck() == BST_CHECKED) word |= kind.bit;
  }
  if (AppendLogs.GetCheck() == BST_CHECKED) word |= LogAppend;
  // Stored before the base class ends the dialog, so the new word is in place when the modal call
  // returns.
  Logging = word;
  CDialog::OnOK();
}

void CLogConfig::OnAppendLogs() { ShowMethod(true); }
void CLogConfig::OnOverwriteLogs() { ShowMethod(false); }

// Sets both boxes together, so one is ticked and the other clear whichever was clicked.
void CLogConfig::ShowMethod(bool append) {
  AppendLogs.SetCheck(append ? BST_CHECKED : BST_UNCHECKED);
  OverwriteLogs.SetCheck(append ? BST_UNCHECKED : BST_CHECKED);
}

}  // namespace vorn
