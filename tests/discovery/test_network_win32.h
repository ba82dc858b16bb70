#pragma once
// The Wine tests' side of the test network: where it is, a guard that no
// query can reach a real network, and the control line to the device-side peer
// (tests/discovery/mdns_peer.py).

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "discovery/owned_socket_win32.h"
#include "tests/discovery/dns_packet_builder.h"

namespace vorn::testing {

struct TestNetwork {
  std::string programAddress;  // this side of the veth pair
  std::string deviceAddress;   // the peer's side
  // Addresses whose packets get no answer (scripts/netns.sh): one in the
  // device subnet that silently drops everything, one behind an unreachable
  // route. Empty when the namespaces predate them.
  std::string silentAddress;
  std::string unroutedAddress;
};

// From VORN_NETNS_PC_ADDR, VORN_NETNS_DEV_ADDR, VORN_NETNS_SILENT_ADDR and
// VORN_NETNS_UNROUTED_ADDR (scripts/netns.sh); nothing outside the test
// namespaces.
std::optional<TestNetwork> TestNetworkFromEnvironment();

inline constexpr char kSkipOutsideNamespaces[] =
    "VORN_NETNS_PC_ADDR / VORN_NETNS_DEV_ADDR not set: the discovery network tests run only "
    "inside the test namespaces (scripts/netns.sh), so that no query reaches a real network";

// The addresses of the interfaces the search would send on (those reporting
// multicast), as Winsock lists them to this process.
std::vector<std::string> MulticastInterfaceAddresses();

// Holds UDP port 5353 on every address, without address reuse, as another
// mDNS program on the PC would, for as long as it lives.
class MdnsPortHolder {
 public:
  MdnsPortHolder();
  ~MdnsPortHolder();
  MdnsPortHolder(const MdnsPortHolder&) = delete;
  MdnsPortHolder& operator=(const MdnsPortHolder&) = delete;
  bool Held() const { return held_; }

 private:
  UniqueSocket socket_;
  bool held_ = false;
};

// Sends one command line to the peer and returns its reply line.
std::string PeerCommand(const TestNetwork& network, const std::string& command);

// Runs a test only inside the test namespaces, and only where this process
// can reach nothing but the veth pair.
class InTestNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::optional<TestNetwork> network = TestNetworkFromEnvironment();
    if (!network) GTEST_SKIP() << kSkipOutsideNamespaces;
    network_ = *network;
    ASSERT_EQ(MulticastInterfaceAddresses(), std::vector<std::string>{network_.programAddress})
        << "this process does not live in the program namespace alone: refusing to send";
  }

  TestNetwork network_;
};

// In the test network, with the mDNS peer quiet before and after.
class TestNetworkTest : public InTestNetwork {
 protected:
  void SetUp() override {
    InTestNetwork::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(Peer("quiet").rfind("ok", 0), 0u);
    inNetwork_ = true;
  }
  void TearDown() override {
    if (inNetwork_) Peer("quiet");
  }

  std::string Peer(const std::string& command) { return PeerCommand(network_, command); }

  // Arms the peer to send `datagrams`, in order, when the next query arrives.
  // An empty packet stands for a pause of half the quiet interval.
  void ArmCrafted(const char* mode, const std::vector<DnsPacket>& datagrams) {
    std::string command = std::string("crafted ") + mode;
    for (const DnsPacket& datagram : datagrams) {
      command += datagram.Bytes().empty() ? std::string(" pause") : " " + Hex(datagram.Bytes());
    }
    ASSERT_EQ(Peer(command), "ok");
  }
  void StartResponder(const std::string& name, const std::string& address) {
    ASSERT_EQ(Peer("responder " + name + " " + address), "ok");
  }

 private:
  bool inNetwork_ = false;
};

}  // namespace vorn::testing
