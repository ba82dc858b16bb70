#pragma once
// The multicast DNS question for the devices' service, and the fixed values of
// the exchange.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vorn {

inline constexpr char kMdnsGroup[] = "224.0.0.251";
inline constexpr std::uint16_t kMdnsPort = 5353;
inline constexpr std::size_t kMdnsPacketSize = 2048;
inline constexpr std::uint16_t kDnsTypeA = 1;
inline constexpr std::uint16_t kDnsTypePtr = 12;
inline constexpr std::uint16_t kDnsFlagResponse = 0x8000;
inline constexpr std::uint16_t kQueryIdentifier = 0x1234;
// The devices' service: "_vantrel._tcp.local".
inline constexpr char kDeviceServiceWord[] = "vantrel";
// "_" + the word must fit one label.
inline constexpr std::size_t kMaxServiceWordLength = 62;

// A standard query for the PTR records of "_<serviceWord>._tcp.local" (class
// IN, multicast reply); serviceWord.size() + 30 bytes. Nothing for a word
// longer than kMaxServiceWordLength.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> BuildQuery(std::string_view serviceWord);

}  // namespace vorn
