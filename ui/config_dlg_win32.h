#pragma once
// CConfigDlg: the main dialog (102). Shows the API 04.04 registration of the
// program's own view, lets the user set the device address, logging and pin
// switching, and saves them on OK. What is loaded, repaired and saved is decided
// by RegistrationSession; this class moves values between it and the controls.

#include <windows.h>

#include <string>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "settings/device_settings.h"
#include "settings/registration_session.h"
#include "store/registration_environment.h"
#include "store/settings_lock_win32.h"
#include "store/write_failures.h"
#include "ui/log_config_dlg_win32.h"
#include "ui/ps_config_dlg_win32.h"

namespace vorn {

class CConfigDlg : public CDialog {
 public:
  // Quiet: the installer's " /m" was given; the dialog does its start-up work
  // and ends by itself. `env` is the system the registrations live in.
  CConfigDlg(RegistrationEnvironment& env, bool quiet, CWnd* parent = nullptr);

  // Every write of this run that did not take: the start-up's (finding or
  // creating the registrations, and the repair) and the save's.
  const WriteFailures& Failures() const { return FailedWrites; }
  // Whether the start-up's work (finding or creating, and repairing the
  // registrations) ran: not when the dialog could not be created.
  bool StartUpRan() const { return StartedUp; }
  // Why the start-up did not run although the dialog came up: the settings
  // lock could not be had. Empty otherwise.
  const std::string& StartUpRefusal() const { return LockRefusal; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

  void OnSysCommand(UINT id, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnTimer(UINT_PTR id);

 private:
  void OnSave();
  void OnCancelButton();
  void OnLogConfiguration();
  void OnLoggingSwitch();
  void OnPinSwitching();
  void OnDetect();
  LRESULT OnBlinkControl(WPARAM start, LPARAM);

  void AddAboutItem();
  // Shows the settings as loaded: the address as the device list's only
  // item, and the logging switch.
  void ShowRegistration();
  // One message box naming each registration or file the save could not write.
  void ReportUnsaved(const WriteFailures& unsaved);
  bool LoggingSwitchTicked() const;

  CLogConfig LogConfigDialog;
  CPSConfig PinSwitchDialog;
  CButton CancelButton;
  DeviceSettings Settings;
  RegistrationSession Session;
  HICON Icon;
  CComboBox DeviceList;
  CStatic ActivityIndicator;
  const bool Quiet;
  WriteFailures FailedWrites;
  bool StartedUp = false;
  // The machine's settings lock, held while the registrations are read and written.
  Win32SettingsLock WriterLock;
  std::string LockRefusal;

  DECLARE_MESSAGE_MAP()
};

}  // namespace vorn
