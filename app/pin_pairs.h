#pragma once
// vornctl's view of the pin pairs (ui/pin_pairs.h): the channels a pair may
// be given, and a channel per pair.

#include <array>
#include <cstdint>
#include <optional>

#include "ui/pin_pairs.h"

namespace vorn::ctl {

using vorn::kPinPairCount;
using vorn::kPinPairs;

// Device channels the dialog offers.
inline constexpr std::uint32_t kFirstChannel = 1;
inline constexpr std::uint32_t kLastChannel = 12;

// A channel per pin pair, in kPinPairs' order; nothing where none is given
// (or, in a report, none is stored as a number).
using PinChannels = std::array<std::optional<std::uint32_t>, kPinPairCount>;

}  // namespace vorn::ctl
