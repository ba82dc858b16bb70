#pragma once
// One IPv4 socket for the lifetime of one object.

// clang-format off
#include <winsock2.h>
// clang-format on

namespace vorn {

class OwnedSocket {
 public:
  OwnedSocket(int type, int protocol) : socket_(::socket(AF_INET, type, protocol)) {}
  ~OwnedSocket() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
  }
  OwnedSocket(const OwnedSocket&) = delete;
  OwnedSocket& operator=(const OwnedSocket&) = delete;

  bool IsValid() const { return socket_ != INVALID_SOCKET; }
  SOCKET Get() const { return socket_; }

 private:
  SOCKET socket_;
};

}  // namespace vorn
