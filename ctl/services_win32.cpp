#include "ctl/services_win32.h"

#include <windows.h>

#include "base/code_page_text_win32.h"
#include "base/kernel_handle_win32.h"
#include "base/unique_handle.h"
#include "base/windows_error_text_win32.h"
#include "base/windows_status_win32.h"
#include "discovery/mdns_query.h"
#include "discovery/query_devices_win32.h"
#include "discovery/tcp_probe_win32.h"

namespace vorn::ctl {
namespace {

struct SidTraits {
  using Handle = PSID;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle sid) { ::FreeSid(sid); }
};
using UniqueSid = UniqueHandle<SidTraits>;

// The console's output code page when standard output is a console; 0 otherwise.
UINT ConsoleCodePage() {
  DWORD mode = 0;
  if (!::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return 0;
  return ::GetConsoleOutputCP();
}

}  // namespace

SearchOutcome WinsockDeviceSearch::Search(int quietSeconds) { return QueryDevices(kDeviceServiceWord, quietSeconds); }

ProbeOutcome WinsockConnectionProbe::Probe(std::uint32_t networkOrderAddress, std::uint16_t port,
                                           std::chrono::milliseconds bound) {
  return ProbeTcp(networkOrderAddress, port, bound);
}

bool TokenAdminRights::Held() {
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
  UniqueSid administrators;
  if (!::AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  administrators.Put())) {
    return false;
  }
  BOOL member = FALSE;
  return ::CheckTokenMembership(nullptr, administrators.Get(), &member) && member;
}

WindowsStatus Win32FileWriteCheck::OpenForWriting(const std::string& path) {
  UniqueFileHandle existing(::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (existing.IsValid()) return kWindowsSuccess;
  const WindowsStatus error = LastWindowsStatus();
  if (error != WindowsStatus(ERROR_FILE_NOT_FOUND)) return error;
  // Not there yet: the save creates it, so the folder must take a new file.
  const UniqueFileHandle created(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return created.IsValid() ? kWindowsSuccess : LastWindowsStatus();
}

std::string Win32TextConversion::AnsiToUtf8(std::string_view text) { return ConvertCodePage(text, CP_ACP, CP_UTF8); }

std::string Win32TextConversion::Utf8ToOutput(std::string_view utf8) {
  const UINT console = ConsoleCodePage();
  // Redirected, the text goes on in the code page the registry holds it in.
  return ConvertCodePage(utf8, CP_UTF8, console == 0 ? ::GetACP() : console);
}

std::string Win32TextConversion::ErrorMessage(WindowsStatus status) {
  // A code without text gets none: the caller's line names the code already.
  std::string message = SystemErrorText(status).value_or(std::string());
  while (!message.empty() && message.back() == '.') message.pop_back();
  return AnsiToOutput(message);
}

}  // namespace vorn::ctl
