#pragma once
// Windows Sockets 2.2 for the lifetime of one object.

// clang-format off
#include <winsock2.h>
// clang-format on

#include "base/windows_status.h"

namespace vorn {

// The calling thread's last Windows Sockets error, taken right after the call
// that set it.
inline WindowsStatus LastSocketStatus() { return WindowsStatus(::WSAGetLastError()); }

class WinsockSession {
 public:
  WinsockSession() {
    WSADATA data{};
    startError_ = WSAStartup(MAKEWORD(2, 2), &data);
    started_ = startError_ == 0;
    if (started_) version_ = data.wVersion;
  }
  ~WinsockSession() {
    if (started_) WSACleanup();
  }
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;

  bool Started() const { return started_; }
  bool IsVersion22() const { return LOBYTE(version_) == 2 && HIBYTE(version_) == 2; }
  // Why the session is not usable: WSAStartup's error, or WSAVERNOTSUPPORTED
  // for another version; success when it is.
  WindowsStatus Problem() const {
    if (!started_) return WindowsStatus(startError_);
    return IsVersion22() ? kWindowsSuccess : WindowsStatus(WSAVERNOTSUPPORTED);
  }

 private:
  bool started_ = false;
  int startError_ = 0;
  WORD version_ = 0;
};

}  // namespace vorn
