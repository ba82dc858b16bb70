#include "ui/config_dlg_win32.h"

#include <cctype>
#include <set>
#include <string>

#include "base/ignore_result.h"
#include "base/windows_error_text_win32.h"
#include "framework/paint_dc.h"
#include "resources/resource.h"
#include "settings/dotted_ipv4.h"
#include "ui/about_dlg_win32.h"
#include "ui/detect_worker_win32.h"

namespace vorn {
namespace {

constexpr char kCaption[] = "VORN Config Utility";
constexpr char kCancelQuestion[] = "The current settings will not be used if cancelled.";
constexpr char kCancelCaption[] = "Warning";
constexpr char kUnsavedIntro[] = "These settings could not be saved:";

}  // namespace

BEGIN_MESSAGE_MAP(CConfigDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_SAVE, &CConfigDlg::OnSave)
ON_BN_CLICKED(IDC_CANCEL_BUTTON, &CConfigDlg::OnCancelButton)
ON_BN_CLICKED(IDC_LOG_CONFIGURATION, &CConfigDlg::OnLogConfiguration)
ON_BN_CLICKED(IDC_LOGGING_ON, &CConfigDlg::OnLoggingSwitch)
ON_BN_CLICKED(IDC_PIN_SWITCHING, &CConfigDlg::OnPinSwitching)
ON_BN_CLICKED(IDC_DETECT, &CConfigDlg::OnDetect)
ON_WM_TIMER()
ON_MESSAGE(kBlinkControlMessage, &CConfigDlg::OnBlinkControl)
END_MESSAGE_MAP()

CConfigDlg::CConfigDlg(RegistrationEnvironment& env, bool quiet, CWnd* parent)
    : CDialog(IDD_VORNCONFIG_DIALOG, parent),
      Session(env),
      // A shared icon from the program's resources: the system owns it.
      Icon(::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME))),
      Quiet(quiet) {}

void CConfigDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_CANCEL_BUTTON, CancelButton);
  DDX_Text(dx, IDC_CONFIG_APPLICATION, Settings.ConfigApplication);
  DDX_Text(dx, IDC_API_VERSIONS, Settings.APIVersions);
  DDX_Text(dx, IDC_NAME, Settings.Name);
  DDX_Text(dx, IDC_PROTOCOLS_SUPPORTED, Settings.ProtocolsSupported);
  DDX_Text(dx, IDC_TIMESTAMP_RESOLUTION, Settings.TimeStampResolution);
  DDX_Text(dx, IDC_PORT_NUM, Settings.PortNum);
  DDX_Text(dx, IDC_RP1210_VERSION, Settings.RP1210Version);
  DDX_Text(dx, IDC_PRODUCT_VERSION, Settings.ProductVersion);
  DDX_Text(dx, IDC_VENDOR, Settings.Vendor);
  DDX_Control(dx, IDC_DEVICE_LIST, DeviceList);
  // The address is the device list's text: a stored one, one Detect found, or one typed.
  DDX_Text(dx, IDC_DEVICE_LIST, Settings.IPAddress);
  DDX_Control(dx, IDC_ACTIVITY, ActivityIndicator);
}

BOOL CConfigDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  AddAboutItem();
  SetIcon(Icon, TRUE);
  SetIcon(Icon, FALSE);

  {
    // The start-up reads, creates and repairs the registrations: no other
    // writer meanwhile. (An installer's run already holds the lock.)
    const HeldSettingsLock held(WriterLock);
    if (!held.Held()) {
      LockRefusal = held.Refusal();
      if (!Quiet) {
        MessageBox(("The settings cannot be shown: " + LockRefusal +
                    ".\n\nNothing was changed. Start the program again once the other program has finished.")
                       .c_str(),
                   kCaption, MB_OK | MB_ICONWARNING);
      }
      EndDialog(0);
      return FALSE;
    }
    FailedWrites.Append(Session.StartUp(Settings));
  }
  StartedUp = true;
  // Cancel cannot undo registrations written afresh at this start.
  if (Session.FreshRegistration()) CancelButton.EnableWindow(FALSE);
  SetWindowText(kCaption);
  ShowRegistration();

  // Quiet mode: the installer's " /m" ends the dialog once every write is done.
  if (Quiet) {
    EndDialog(0);
    return FALSE;
  }
  return TRUE;
}

void CConfigDlg::AddAboutItem() {
  HMENU systemMenu = GetSystemMenu(FALSE);
  if (!systemMenu) return;
  char text[256] = {};
  if (::LoadStringA(::GetModuleHandleA(nullptr), IDS_ABOUTBOX, text, sizeof text) <= 0) return;
  ::AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(systemMenu, MF_STRING, IDM_ABOUTBOX, text);
}

void CConfigDlg::ShowRegistration() {
  // The list holds exactly the stored address, as item 0 whatever the sort style.
  DeviceList.ResetContent();
  DeviceList.InsertString(0, Settings.IPAddress);
  DeviceList.SetCurSel(0);
  IgnoreResult(UpdateData(false), "showing values validates nothing");
  const bool loggingOn = Settings.Logging != 0;
  GetDlgItem(IDC_LOGGING_ON).SendMessage(BM_SETCHECK, loggingOn ? BST_CHECKED : BST_UNCHECKED);
  GetDlgItem(IDC_LOG_CONFIGURATION).EnableWindow(loggingOn);
}

bool CConfigDlg::LoggingSwitchTicked() const {
  return GetDlgItem(IDC_LOGGING_ON).SendMessage(BM_GETCHECK) == BST_CHECKED;
}

void CConfigDlg::OnSave() {
  // The switch has already set the logging word (OnLoggingSwitch), and the
  // exchange takes the address from the device list.
  IgnoreResult(UpdateData(true), "the dialog's number fields are read-only, so they always read back");
  // An address that Windows' inet_addr reads otherwise than a person does
  // (010 is octal 8) is refused before anything is written; the text stays
  // as typed for the user to correct. Empty means no device yet.
  const std::string& address = Settings.IPAddress;
  if (!address.empty() && !ParseDottedIPv4(address)) {
    const std::string text = "\"" + address + "\" is not a device address.\n\nType a dotted IPv4 address (" +
                             kDottedIPv4Rule + ", no blanks), for example 192.168.1.20, or leave it empty.";
    MessageBox(text.c_str(), kCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  // Another program writing the settings at the same time would leave some
  // places with its values and some with ours: the save waits for it to
  // finish, or writes nothing.
  const HeldSettingsLock held(WriterLock);
  if (!held.Held()) {
    const std::string text = "The settings were not saved: " + held.Refusal() + ".\n\nPress OK again to retry.";
    MessageBox(text.c_str(), kCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  WriteFailures unsaved = Session.SaveSettings(Settings);
  // Every write has been tried; the user learns which did not take before the dialog ends.
  if (!unsaved.empty() && !Quiet) ReportUnsaved(unsaved);
  FailedWrites.Append(std::move(unsaved));
  EndDialog(0);
}

void CConfigDlg::ReportUnsaved(const WriteFailures& unsaved) {
  // One line per registration or file, with the reason of its first failure.
  std::string text = kUnsavedIntro;
  std::set<std::string> named;
  for (const WriteFailure& failure : unsaved) {
    std::string place = FailurePlace(failure);
    if (!named.insert(place).second) continue;
    place[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(place[0])));
    text += "\n\n" + place + ": " + WindowsErrorText(failure.status);
  }
  MessageBox(text.c_str(), kCaption, MB_OK | MB_ICONWARNING);
}

void CConfigDlg::OnCancelButton() {
  if (MessageBox(kCancelQuestion, kCancelCaption, MB_OKCANCEL) == IDCANCEL) return;
  Session.CloseKeys();
  EndDialog(0);
}

void CConfigDlg::OnLoggingSwitch() {
  const bool ticked = LoggingSwitchTicked();
  GetDlgItem(IDC_LOG_CONFIGURATION).EnableWindow(ticked);
  Settings.Logging = ticked ? LogAllRecords : 0;
}

void CConfigDlg::OnLogConfiguration() { DoModalOnCopy(LogConfigDialog, &CLogConfig::Logging, Settings.Logging); }

void CConfigDlg::OnPinSwitching() { DoModalOnCopy(PinSwitchDialog, &CPSConfig::PinSwitch, Settings.PinSwitch); }

void CConfigDlg::OnDetect() {
  IgnoreResult(StartDetect(DetectTarget{m_hWnd, DeviceList.m_hWnd, ActivityIndicator.m_hWnd}),
               "a worker that cannot start leaves the dialog enabled and unchanged; Detect can be pressed again");
}

LRESULT CConfigDlg::OnBlinkControl(WPARAM start, LPARAM) {
  ControlBlinkTimer(m_hWnd, start != FALSE);
  return 0;
}

void CConfigDlg::OnTimer(UINT_PTR id) {
  BlinkActivityIndicator(ActivityIndicator.m_hWnd);
  CDialog::OnTimer(id);
}

void CConfigDlg::OnSysCommand(UINT id, LPARAM lParam) {
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about;
    about.DoModal();
    return;
  }
  CDialog::OnSysCommand(id, lParam);
}

void CConfigDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  CPaintDC dc(*this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()));
  const int iconWidth = ::GetSystemMetrics(SM_CXICON);
  const int iconHeight = ::GetSystemMetrics(SM_CYICON);
  RECT client;
  GetClientRect(&client);
  const int x = (client.right - client.left - iconWidth + 1) / 2;
  const int y = (client.bottom - client.top - iconHeight + 1) / 2;
  dc.DrawIcon(x, y, Icon);
}

HCURSOR CConfigDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(Icon); }

}  // namespace vorn
