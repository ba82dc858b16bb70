#pragma once
// One IPv4 socket for the lifetime of one object.

// clang-format off
#include <winsock2.h>
// clang-format on

#include "base/unique_handle.h"

namespace vorn {

struct SocketTraits {
  using Handle = SOCKET;
  static Handle Invalid() { return INVALID_SOCKET; }
  static void Close(Handle socket) { ::closesocket(socket); }
};
using UniqueSocket = UniqueHandle<SocketTraits>;

// An IPv4 socket of `type` and `protocol`; no socket when it cannot be had.
class OwnedSocket : public UniqueSocket {
 public:
  OwnedSocket(int type, int protocol) : UniqueSocket(::socket(AF_INET, type, protocol)) {}
};

}  // namespace vorn
