#pragma once
// CLogConfig: the logging configuration dialog (137). Edits `Logging`, which
// the caller sets before DoModal and takes back only on IDOK (DoModalOnCopy).

#include "framework/controls.h"
#include "framework/dialog.h"
#include "settings/device_settings.h"

namespace vorn {

class CLogConfig : public CDialog {
 public:
  explicit CLogConfig(CWnd* parent = nullptr);

  LoggingFlags Logging = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  void OnAppendLogs();
  void OnOverwriteLogs();
  // The method shown by the two radio buttons, which start a group each.
  void ShowMethod(bool append);

  // The record kinds and their check boxes, in the order the word is rebuilt.
  struct RecordKind {
    CButton CLogConfig::*box;
    LoggingFlags bit;
  };
  static const RecordKind kRecordKinds[3];

  CButton OverwriteLogs;
  CButton AppendLogs;
  CButton Data;
  CButton Trace;
  CButton Error;

  DECLARE_MESSAGE_MAP()
};

}  // namespace vorn
