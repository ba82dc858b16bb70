#include "discovery/query_devices_win32.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include <algorithm>
#include <array>
#include <chrono>

#include "discovery/listening_window.h"
#include "discovery/mdns_query.h"
#include "discovery/owned_socket_win32.h"
#include "discovery/response_parser.h"
#include "discovery/winsock_session_win32.h"

namespace vorn {
namespace {

// SIO_GET_INTERFACE_LIST fills whole INTERFACE_INFO entries; room for 20.
constexpr std::size_t kInterfaceListEntries = 20;
static_assert(sizeof(INTERFACE_INFO) == 76, "the interface list is read in 76-byte entries");

SearchOutcome Failure(WindowsStatus winsockError) { return {{}, winsockError}; }

class UdpSocket : public OwnedSocket {
 public:
  UdpSocket() : OwnedSocket(SOCK_DGRAM, 0) {}

  // Options whose value is one byte wide, as the multicast loop and TTL are set here.
  void SetByteOption(int name, char value) const { setsockopt(Get(), IPPROTO_IP, name, &value, 1); }
};

sockaddr_in MdnsEndpoint(ULONG address) {
  sockaddr_in endpoint{};
  endpoint.sin_family = AF_INET;
  endpoint.sin_port = htons(kMdnsPort);
  endpoint.sin_addr.s_addr = address;
  return endpoint;
}

// Joins the group and sends the question on every interface that reports
// multicast. A list that cannot be had counts as empty: then the call only listens.
void AskOnEveryInterface(const UdpSocket& socket, const std::vector<std::uint8_t>& query, ULONG group) {
  std::array<INTERFACE_INFO, kInterfaceListEntries> interfaces{};
  DWORD bytes = 0;
  if (WSAIoctl(socket.Get(), SIO_GET_INTERFACE_LIST, nullptr, 0, interfaces.data(),
               static_cast<DWORD>(sizeof interfaces), &bytes, nullptr, nullptr) != 0) {
    bytes = 0;
  }
  const std::size_t count = std::min<std::size_t>(bytes, sizeof interfaces) / sizeof(INTERFACE_INFO);
  const sockaddr_in destination = MdnsEndpoint(group);
  for (std::size_t i = 0; i < count; ++i) {
    if ((interfaces[i].iiFlags & IFF_MULTICAST) == 0) continue;
    const in_addr local = interfaces[i].iiAddress.AddressIn.sin_addr;
    ip_mreq membership{};
    membership.imr_multiaddr.s_addr = group;
    membership.imr_interface = local;
    setsockopt(socket.Get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&membership),
               sizeof membership);
    setsockopt(socket.Get(), IPPROTO_IP, IP_MULTICAST_IF, reinterpret_cast<const char*>(&local), sizeof local);
    sendto(socket.Get(), reinterpret_cast<const char*>(query.data()), static_cast<int>(query.size()), 0,
           reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
  }
}

enum class Wait { Datagram, Quiet, Failed };

Wait WaitForDatagram(const UdpSocket& socket, std::chrono::milliseconds wait) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(socket.Get(), &readable);
  timeval timeout{};
  timeout.tv_sec = static_cast<long>(wait.count() / 1000);
  timeout.tv_usec = static_cast<long>((wait.count() % 1000) * 1000);
  const int ready = select(0, &readable, nullptr, nullptr, &timeout);
  if (ready == SOCKET_ERROR) return Wait::Failed;
  return ready == 0 ? Wait::Quiet : Wait::Datagram;
}

}  // namespace

SearchOutcome QueryDevices(std::string_view serviceWord, int quietSeconds) {
  WinsockSession winsock;
  if (!winsock.Problem().ok()) return Failure(winsock.Problem());
  UdpSocket socket;
  if (!socket.IsValid()) return Failure(LastSocketStatus());

  // No address reuse: while another program holds 5353 the bind fails and the
  // first send picks a port; responders then answer by unicast.
  const sockaddr_in any = MdnsEndpoint(htonl(INADDR_ANY));
  bind(socket.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any);
  socket.SetByteOption(IP_MULTICAST_LOOP, 0);
  socket.SetByteOption(IP_MULTICAST_TTL, 1);
  const std::optional<std::vector<std::uint8_t>> query = BuildQuery(serviceWord);
  if (!query) return {};  // a word that does not fit one label: nothing to ask, and no failure
  AskOnEveryInterface(socket, *query, inet_addr(kMdnsGroup));

  DiscoveredDevices devices;
  std::array<std::uint8_t, kMdnsPacketSize> packet{};
  const auto listeningSince = std::chrono::steady_clock::now();
  const std::chrono::seconds quiet(quietSeconds);
  for (;;) {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - listeningSince);
    const std::optional<std::chrono::milliseconds> wait = NextListeningWait(elapsed, quiet);
    if (!wait) break;
    const Wait outcome = WaitForDatagram(socket, *wait);
    if (outcome == Wait::Quiet) break;
    if (outcome == Wait::Failed) return Failure(LastSocketStatus());
    int received = recvfrom(socket.Get(), reinterpret_cast<char*>(packet.data()), static_cast<int>(packet.size()), 0,
                            nullptr, nullptr);
    // A longer datagram arrives cut to the buffer; its first bytes are read.
    if (received == SOCKET_ERROR && LastSocketStatus() == WindowsStatus(WSAEMSGSIZE)) {
      received = static_cast<int>(packet.size());
    }
    if (received <= 0) continue;  // nothing readable came; the wait starts again
    if (std::optional<DiscoveredDevice> device = ParseResponse(packet.data(), static_cast<std::size_t>(received))) {
      devices.push_back(std::move(*device));
    }
  }
  return {std::move(devices), kWindowsSuccess};
}

}  // namespace vorn
