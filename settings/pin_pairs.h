#pragma once
// The four J1962 pin pairs as the pin switching dialog names them, the
// registry value of each, and its field in the dialog's settings, in the
// order the display reads and the save writes them; the channels a pair may
// be given.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "settings/device_settings.h"
#include "store/registry_layout.h"

namespace vorn {

struct PinPair {
  const char* name;       // as the dialog and `vornctl set --pins` name it: "6-14"
  const char* valueName;  // "DWCAN J1962 Pins 6, 14"
  std::uint32_t PinSwitchSettings::*field;
};

// Pair by pair as layout::kPinValues has their registry values.
inline constexpr PinPair kPinPairs[] = {
    {"6-14", layout::kPinValues[0].name, &PinSwitchSettings::Pins6And14},
    {"3-11", layout::kPinValues[1].name, &PinSwitchSettings::Pins3And11},
    {"12-13", layout::kPinValues[2].name, &PinSwitchSettings::Pins12And13},
    {"1-9", layout::kPinValues[3].name, &PinSwitchSettings::Pins1And9},
};
inline constexpr std::size_t kPinPairCount = sizeof kPinPairs / sizeof kPinPairs[0];
static_assert(kPinPairCount == layout::kPinValueCount, "one pin pair per pin value");

// Device channels the dialog offers.
inline constexpr std::uint32_t kFirstChannel = 1;
inline constexpr std::uint32_t kLastChannel = 12;

// A channel per pin pair, in kPinPairs' order; nothing where none is given
// (or, in a report, none is stored as a number).
using PinChannels = std::array<std::optional<std::uint32_t>, kPinPairCount>;

}  // namespace vorn
