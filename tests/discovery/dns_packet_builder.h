#pragma once
// Lays out DNS datagrams field by field for the tests, the benchmarks and the
// fuzzing seeds.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::testing {

class DnsPacket {
 public:
  // Identifier 0, as mDNS responders send it.
  DnsPacket& Header(std::uint16_t flags, std::uint16_t qd, std::uint16_t an, std::uint16_t ns, std::uint16_t ar) {
    return U16(0).U16(flags).U16(qd).U16(an).U16(ns).U16(ar);
  }
  DnsPacket& U8(std::uint8_t value) {
    bytes_.push_back(value);
    return *this;
  }
  DnsPacket& U16(std::uint16_t value) {
    return U8(static_cast<std::uint8_t>(value >> 8)).U8(static_cast<std::uint8_t>(value & 0xFF));
  }
  DnsPacket& U32(std::uint32_t value) {
    return U16(static_cast<std::uint16_t>(value >> 16)).U16(static_cast<std::uint16_t>(value));
  }
  DnsPacket& Raw(std::initializer_list<std::uint8_t> values) {
    bytes_.insert(bytes_.end(), values.begin(), values.end());
    return *this;
  }
  DnsPacket& Label(std::string_view text) {
    U8(static_cast<std::uint8_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }
  DnsPacket& Root() { return U8(0); }
  DnsPacket& Pointer(std::uint16_t offset) { return U16(static_cast<std::uint16_t>(0xC000 | offset)); }
  // Dotted name written out label by label, ending in the root.
  DnsPacket& Name(std::string_view dotted) {
    while (!dotted.empty()) {
      const std::size_t dot = dotted.find('.');
      Label(dotted.substr(0, dot));
      dotted = dot == std::string_view::npos ? std::string_view() : dotted.substr(dot + 1);
    }
    return Root();
  }
  // TYPE, CLASS IN, TTL 120, RDLENGTH: the fields between owner name and data.
  DnsPacket& RecordFields(std::uint16_t type, std::uint16_t rdlength) {
    return U16(type).U16(1).U32(120).U16(rdlength);
  }

  std::size_t Size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

inline constexpr std::uint16_t kResponseFlags = 0x8400;  // QR, authoritative
inline constexpr std::uint16_t kTypeA = 1;
inline constexpr std::uint16_t kTypePtr = 12;
inline constexpr std::uint16_t kTypeTxt = 16;
inline constexpr std::uint16_t kTypeSrv = 33;

// A typical answer: the question repeated, the PTR in the answer section, the
// A record in the additional section.
inline DnsPacket TypicalResponse(std::string_view instance, std::initializer_list<std::uint8_t> ip) {
  DnsPacket packet;
  packet.Header(kResponseFlags, 1, 1, 0, 1)
      .Name("_vantrel._tcp.local")
      .U16(kTypePtr)
      .U16(1)  // question at 12
      .Pointer(12)
      .RecordFields(kTypePtr, static_cast<std::uint16_t>(instance.size() + 3))
      .Label(instance)
      .Pointer(12)  // PTR -> instance._vantrel...
      .Label(instance)
      .Label("local")
      .Root()
      .RecordFields(kTypeA, 4)
      .Raw(ip);
  return packet;
}

// An address as DiscoveredDevice holds it: the four bytes in memory order.
inline std::uint32_t Address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  const std::uint8_t bytes[4] = {a, b, c, d};
  std::uint32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

inline std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : bytes) {
    text += digits[byte >> 4];
    text += digits[byte & 0xF];
  }
  return text;
}

}  // namespace vorn::testing
