#pragma once
// A Windows status code: a winerror.h value (ERROR_*, WSAE*), 0 for success.
// GetLastError, WSAGetLastError and the registry calls' LSTATUS each give one;
// the system carries all of them as this one type, so that a code keeps its
// meaning from the call that failed to the line that names it. (COM's HRESULT
// is a different kind of code and stays one.) Portable: the Win32 side takes
// the thread's last code with LastWindowsStatus (windows_status_win32.h).

namespace vorn {

class [[nodiscard]] WindowsStatus {
 public:
  constexpr WindowsStatus() = default;
  constexpr explicit WindowsStatus(long code) : code_(code) {}

  constexpr bool ok() const { return code_ == 0; }
  constexpr long code() const { return code_; }

  friend constexpr bool operator==(WindowsStatus a, WindowsStatus b) { return a.code_ == b.code_; }
  friend constexpr bool operator!=(WindowsStatus a, WindowsStatus b) { return a.code_ != b.code_; }

 private:
  long code_ = 0;
};

inline constexpr WindowsStatus kWindowsSuccess{0};

}  // namespace vorn
