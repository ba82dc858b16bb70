#pragma once
// vornctl's services on Windows: the device search (QueryDevices), the
// connection attempt (Windows Sockets), the administrator check (the process
// token), the check that a file opens for writing, and text from the ANSI
// code page.

#include "ctl/services.h"

namespace vorn::ctl {

class WinsockDeviceSearch final : public DeviceSearch {
 public:
  SearchOutcome Search(int quietSeconds) override;
};

class WinsockConnectionProbe final : public ConnectionProbe {
 public:
  ProbeOutcome Probe(std::uint32_t networkOrderAddress, std::uint16_t port, std::chrono::milliseconds bound) override;
};

// Held when the token is a member of BUILTIN\Administrators and that
// membership is in force: under UAC an unelevated administrator's token
// holds it for denial only, and does not count.
class TokenAdminRights final : public AdminRights {
 public:
  bool Held() override;
};

// Opens the file for writing and closes it again; a missing file is created
// and deleted at once, so that the folder's rights decide.
class Win32FileWriteCheck final : public FileWriteCheck {
 public:
  WindowsStatus OpenForWriting(const std::string& path) override;
};

// MultiByteToWideChar from the ANSI code page, then WideCharToMultiByte to
// UTF-8 or to the console's output code page.
class Win32TextConversion final : public TextConversion {
 public:
  std::string AnsiToUtf8(std::string_view text) override;
  std::string Utf8ToOutput(std::string_view utf8) override;
  std::string ErrorMessage(WindowsStatus status) override;
};

}  // namespace vorn::ctl
