/*
 * Locates the test network, checks what this process can reach, holds the mDNS port and talks to
 * the peer. The addresses come from the environment, and the device address is where PeerCommand
 * connects over TCP, with one connection per command. Code here that opens a socket first starts
 * Winsock itself and lets it go after the socket closes, so callers need no set-up.
 */
#include "tests/discovery/test_network_win32.h"
#include "discovery/owned_socket_win32.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include <array>
#include <cstdlib>

namespace vorn::testing {
namespace {

constexpr unsigned short kPeerControlPort = 5390;

// WSAStartup is counted per process, so nested instances are fine. Declare one before any socket
// in the same scope: locals are destroyed in reverse, which closes the socket while Winsock is
// still up.
class Winsock {
 public:
  Winsock() {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
  }
  ~Winsock() { WSACleanup(); }
};

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

}  // namespace

std::optional<TestNetwork> TestNetworkFromEnvironment() {
  TestNetwork network{Environment("VORN_NETNS_PC_ADDR"), Environment("VORN_NETNS_DEV_ADDR"),
                      Environment("VORN_NETNS_SILENT_ADDR"), Environment("VORN_NETNS_UNROUTED_ADDR")};
  // The silent and unrouted addresses may be empty; only these two decide whether there is a
  // network.
  if (network.programAddress.empty() || network.deviceAddress.empty()) return std::nullopt;
  return network;
}

std::vector<std::string> MulticastInterfaceAddresses() {
  Winsock winsock;
  OwnedSocket probe(SOCK_DGRAM, 0);
  std::array<INTERFACE_INFO, 20> interfaces{};
  DWORD bytes = 0;
  std::vector<std::string> addresses;
  // More than 20 interfaces make this call fail. The list is then empty, which cannot equal the
  // one address InTestNetwork expects.
  if (WSAIoctl(probe.Get(), SIO_GET_INTERFACE_LIST, nullptr, 0, interfaces.data(), sizeof interfaces, &bytes, nullptr,
               nullptr) != 0) {
    return addresses;
  }
  for (std::size_t i = 0; i < bytes / sizeof(INTERFACE_INFO); ++i) {
    if (interfaces[i].iiFlags & IFF_MULTICAST) {
      // inet_ntoa reuses one buffer per thread, so the text is copied into the vector before the
      // next call.
      addresses.push_back(inet_ntoa(interfaces[i].iiAddress.AddressIn.sin_addr));
    }
  }
  return addresses;
}

MdnsPortHolder::MdnsPortHolder() {
  WSADATA data{};
  WSAStartup(MAKEWORD(2, 2), &data);
  // Opened here and not in an initializer, because WSAStartup has to run first.
  socket_.Reset(::socket(AF_INET, SOCK_DGRAM, 0));
  const SOCKET holder = socket_.Get();
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_port = htons(5353);
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  held_ = holder != INVALID_SOCKET && bind(holder, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0;
}

MdnsPortHolder::~MdnsPortHolder() {
  socket_.Reset();  // before Windows Sockets is let go
  WSACleanup();
}

std::string PeerCommand(const TestNetwork& network, const std::string& command) {
  Winsock winsock;
  OwnedSocket connection(SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(kPeerControlPort);
  peer.sin_addr.s_addr = inet_addr(network.deviceAddress.c_str());
  if (connect(connection.Get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
    return "error: no peer at " + network.deviceAddress + " (is the mdns_peer fixture running?)";
  }
  const std::string line = command + "\n";
  // send may take only part of the line, so the loop goes on from the first unsent byte.
  for (std::size_t sent = 0; sent < line.size();) {
    const int n = send(connection.Get(), line.data() + sent, static_cast<int>(line.size() - sent), 0);
    if (n <= 0) return "error: send failed";
    sent += static_cast<std::size_t>(n);
  }
  std::string reply;
  // Reading single bytes stops exactly at the newline. If the connection ends early, the reply is
  // whatever had arrived, possibly nothing.
  char byte = 0;
  while (recv(connection.Get(), &byte, 1, 0) == 1 && byte != '\n') reply += byte;
  return reply;
}

}  // namespace vorn::testing
