#pragma once
// The responses the parser's cost is measured on: what one device answers to
// the search, and large responses from a host announcing many instances. Every
// datagram fits the receive buffer (kMdnsPacketSize), as a received one must.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/discovery/dns_packet_builder.h"

namespace vorn::testing {

inline constexpr std::uint16_t kTypeAaaa = 28;

struct Corpus {
  std::string name;
  std::vector<std::vector<std::uint8_t>> datagrams;
};

// A pointer to the name written at `offset`.
inline std::uint16_t At(std::size_t offset) { return static_cast<std::uint16_t>(offset); }

inline std::string InstanceName(int number) {
  std::string name = "VORN-0000";
  for (std::size_t digit = name.size(); number > 0; number /= 10) {
    name[--digit] = static_cast<char>('0' + number % 10);
  }
  return name;
}

// As a DNS-SD responder library answers the query: no question, the PTR in the
// answer section, then TXT, SRV and A in the additional section, every name
// after the first compressed.
inline DnsPacket ResponderAnswer(const std::string& instance, std::uint8_t lastOctet) {
  DnsPacket packet;
  packet.Header(kResponseFlags, 0, 1, 0, 3).Name("_vantrel._tcp.local");
  const std::size_t local = 12 + 1 + 8 + 1 + 4;
  packet.RecordFields(kTypePtr, static_cast<std::uint16_t>(instance.size() + 3));
  const std::size_t instanceAt = packet.Size();
  packet.Label(instance).Pointer(12);
  packet.Pointer(At(instanceAt))
      .RecordFields(kTypeTxt, 16)
      .Raw({15})
      .Raw({'m', 'o', 'd', 'e', 'l', '=', 'V', 'O', 'R', 'N', '-', 'E', 'T', 'H', '1'});
  packet.Pointer(At(instanceAt))
      .RecordFields(kTypeSrv, static_cast<std::uint16_t>(6 + instance.size() + 3))
      .Raw({0, 0, 0, 0, 0x1B, 0x58});
  const std::size_t hostAt = packet.Size();
  packet.Label(instance).Pointer(At(local));
  packet.Pointer(At(hostAt)).RecordFields(kTypeA, 4).Raw({10, 78, 0, lastOctet});
  return packet;
}

// The question repeated, the PTR answer, then SRV, TXT, A and AAAA: a device
// with both address families.
inline DnsPacket DualStackAnswer(const std::string& instance, std::uint8_t lastOctet) {
  DnsPacket packet;
  packet.Header(kResponseFlags, 1, 1, 0, 4).Name("_vantrel._tcp.local").U16(kTypePtr).U16(1);
  const std::size_t local = 12 + 1 + 8 + 1 + 4;
  packet.Pointer(12).RecordFields(kTypePtr, static_cast<std::uint16_t>(instance.size() + 3));
  const std::size_t instanceAt = packet.Size();
  packet.Label(instance).Pointer(12);
  packet.Pointer(At(instanceAt))
      .RecordFields(kTypeSrv, static_cast<std::uint16_t>(6 + instance.size() + 3))
      .Raw({0, 0, 0, 0, 0x1B, 0x58});
  const std::size_t hostAt = packet.Size();
  packet.Label(instance).Pointer(At(local));
  packet.Pointer(At(instanceAt)).RecordFields(kTypeTxt, 1).Raw({0});
  packet.Pointer(At(hostAt)).RecordFields(kTypeA, 4).Raw({192, 168, 7, lastOctet});
  packet.Pointer(At(hostAt))
      .RecordFields(kTypeAaaa, 16)
      .Raw({0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x1B, 0x58, 0xFF, 0xFE, 0, 0, lastOctet});
  return packet;
}

inline Corpus SingleDeviceCorpus() {
  Corpus corpus{"single", {}};
  for (int device = 1; device <= 4; ++device) {
    const std::string instance = InstanceName(device);
    const auto octet = static_cast<std::uint8_t>(device);
    corpus.datagrams.push_back(TypicalResponse(instance, {10, 78, 0, octet}).Bytes());
    corpus.datagrams.push_back(ResponderAnswer(instance, octet).Bytes());
    corpus.datagrams.push_back(DualStackAnswer(instance, octet).Bytes());
  }
  return corpus;
}

// A gateway answering for `instances` devices behind it in one datagram: a
// PTR answer for each, an SRV and a TXT of a few keys for each, and its own A
// and AAAA records last.
inline DnsPacket GatewayAnswer(int instances) {
  const auto count = static_cast<std::uint16_t>(instances);
  DnsPacket packet;
  packet.Header(kResponseFlags, 1, count, 0, static_cast<std::uint16_t>(2 * count + 2))
      .Name("_vantrel._tcp.local")
      .U16(kTypePtr)
      .U16(1);
  const std::size_t local = 12 + 1 + 8 + 1 + 4;
  std::vector<std::size_t> instanceAt;
  for (int i = 1; i <= instances; ++i) {
    const std::string instance = InstanceName(100 + i);
    packet.Pointer(12).RecordFields(kTypePtr, static_cast<std::uint16_t>(instance.size() + 3));
    instanceAt.push_back(packet.Size());
    packet.Label(instance).Pointer(12);
  }
  std::size_t hostAt = 0;
  for (std::size_t i = 0; i < instanceAt.size(); ++i) {
    if (i == 0) {
      packet.Pointer(At(instanceAt[i])).RecordFields(kTypeSrv, 6 + 10 + 2).Raw({0, 0, 0, 0, 0x1B, 0x58});
      hostAt = packet.Size();
      packet.Label("gateway-1").Pointer(At(local));
    } else {
      packet.Pointer(At(instanceAt[i])).RecordFields(kTypeSrv, 6 + 2).Raw({0, 0, 0, 0, 0x1B, 0x58}).Pointer(At(hostAt));
    }
    packet.Pointer(At(instanceAt[i]))
        .RecordFields(kTypeTxt, 26)
        .Raw({12, 'm', 'o', 'd', 'e', 'l', '=', 'V', 'O', 'R', 'N', '-', '2'})
        .Raw({5, 'c', 'h', '=', '0', static_cast<std::uint8_t>('0' + i % 10)})
        .Raw({6, 'a', 'p', 'i', '=', '0', '4'});
  }
  packet.Pointer(At(hostAt)).RecordFields(kTypeA, 4).Raw({10, 78, 1, 1});
  packet.Pointer(At(hostAt))
      .RecordFields(kTypeAaaa, 16)
      .Raw({0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x1B, 0x58, 0xFF, 0xFE, 0, 1, 1});
  return packet;
}

// An announcement whose every name is spelled out in full, as a responder that
// does not compress sends it: each name is walked label by label.
inline DnsPacket UncompressedAnnouncement(int instances) {
  const auto count = static_cast<std::uint16_t>(instances);
  DnsPacket packet;
  packet.Header(kResponseFlags, 0, static_cast<std::uint16_t>(2 * count), 0, 1);
  for (int i = 1; i <= instances; ++i) {
    const std::string instance = InstanceName(200 + i);
    const std::string full = instance + "._vantrel._tcp.local";
    packet.Name("_vantrel._tcp.local").RecordFields(kTypePtr, static_cast<std::uint16_t>(full.size() + 2)).Name(full);
    packet.Name(full)
        .RecordFields(kTypeSrv, static_cast<std::uint16_t>(6 + 17))
        .Raw({0, 0, 0, 0, 0x1B, 0x58})
        .Name("announcer.local");
  }
  packet.Name("announcer.local").RecordFields(kTypeA, 4).Raw({10, 78, 2, 2});
  return packet;
}

inline Corpus LargeCorpus() {
  Corpus corpus{"large", {}};
  for (int instances : {8, 12, 16}) corpus.datagrams.push_back(GatewayAnswer(instances).Bytes());
  for (int instances : {10, 15}) corpus.datagrams.push_back(UncompressedAnnouncement(instances).Bytes());
  return corpus;
}

}  // namespace vorn::testing
