#include "discovery/tcp_probe_win32.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include "discovery/owned_socket_win32.h"
#include "discovery/winsock_session_win32.h"

namespace vorn {
namespace {

class TcpSocket : public OwnedSocket {
 public:
  TcpSocket() : OwnedSocket(SOCK_STREAM, IPPROTO_TCP) {}

  // The error a finished non-blocking connect left on the socket.
  WindowsStatus PendingError() const {
    int error = 0;
    int size = sizeof error;
    if (getsockopt(Get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0) {
      return LastSocketStatus();
    }
    return WindowsStatus(error);
  }
};

ProbeOutcome Failed(WindowsStatus error) { return {ClassifyConnectError(error), error}; }

timeval Timeval(std::chrono::milliseconds bound) {
  timeval timeout{};
  timeout.tv_sec = static_cast<long>(bound.count() / 1000);
  timeout.tv_usec = static_cast<long>((bound.count() % 1000) * 1000);
  return timeout;
}

}  // namespace

ProbeOutcome ProbeTcp(std::uint32_t networkOrderAddress, std::uint16_t port, std::chrono::milliseconds bound) {
  WinsockSession winsock;
  if (!winsock.Started()) return Failed(WindowsStatus(WSASYSNOTREADY));
  TcpSocket socket;
  if (!socket.IsValid()) return Failed(LastSocketStatus());
  // Non-blocking, so that the wait below is the only one and keeps the bound.
  u_long nonBlocking = 1;
  if (ioctlsocket(socket.Get(), FIONBIO, &nonBlocking) != 0) return Failed(LastSocketStatus());

  sockaddr_in device{};
  device.sin_family = AF_INET;
  device.sin_port = htons(port);
  device.sin_addr.s_addr = networkOrderAddress;
  if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&device), sizeof device) == 0) {
    return {ProbeResult::Reachable, kWindowsSuccess};
  }
  const WindowsStatus started = LastSocketStatus();
  if (started != WindowsStatus(WSAEWOULDBLOCK)) return Failed(started);

  // Windows reports a connection in the write set and a failed one in the
  // exception set; either way the socket's error says which it was.
  fd_set writable;
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(socket.Get(), &writable);
  FD_SET(socket.Get(), &failed);
  timeval timeout = Timeval(bound);
  const int ready = select(0, nullptr, &writable, &failed, &timeout);
  if (ready == SOCKET_ERROR) return Failed(LastSocketStatus());
  if (ready == 0) return {ProbeResult::TimedOut, kWindowsSuccess};
  const WindowsStatus error = socket.PendingError();
  if (error.ok() && FD_ISSET(socket.Get(), &writable)) return {ProbeResult::Reachable, kWindowsSuccess};
  return Failed(error);
}

}  // namespace vorn
