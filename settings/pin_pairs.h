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

inline constexpr PinPair kPinPairs[] = {
    {"6-14", layout::kValuePins6And14, &PinSwitchSettings::Pins6And14},
    {"3-11", layout::kValuePins3And11, &PinSwitchSettings::Pins3And11},
    {"12-13", layout::kValuePins12And13, &PinSwitchSettings::Pins12And13},
    {"1-9", layout::kValuePins1And9, &PinSwitchSettings::Pins1And9},
};
inline constexpr std::size_t kPinPairCount = sizeof kPinPairs / sizeof kPinPairs[0];

// Device channels the dialog offers.
inline constexpr std::uint32_t kFirstChannel = 1;
inline constexpr std::uint32_t kLastChannel = 12;

// A channel per pin pair, in kPinPairs' order; nothing where none is given
// (or, in a report, none is stored as a number).
using PinChannels = std::array<std::optional<std::uint32_t>, kPinPairCount>;

}  // namespace vorn
