#pragma once
// Windows Sockets 2.2 for the lifetime of one object.

// clang-format off
#include <winsock2.h>
// clang-format on

namespace vorn {

class WinsockSession {
 public:
  WinsockSession() {
    WSADATA data{};
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    if (started_) version_ = data.wVersion;
  }
  ~WinsockSession() {
    if (started_) WSACleanup();
  }
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;

  bool Started() const { return started_; }
  bool IsVersion22() const { return LOBYTE(version_) == 2 && HIBYTE(version_) == 2; }

 private:
  bool started_ = false;
  WORD version_ = 0;
};

}  // namespace vorn
