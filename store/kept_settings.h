#pragma once
// The user's settings that a registration created beside surviving ones of
// ours takes in place of a first install's defaults, so that recreating one
// lost key does not lose the address, logging and pins the others hold.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "store/registration_environment.h"
#include "store/registry_layout.h"

namespace vorn {

// The pin values' fresh channels, in the layout's order.
constexpr std::array<std::uint32_t, layout::kPinValueCount> FreshPinChannels() {
  std::array<std::uint32_t, layout::kPinValueCount> channels{};
  for (std::size_t i = 0; i < layout::kPinValueCount; ++i) channels[i] = layout::kPinValues[i].defaultChannel;
  return channels;
}

struct KeptSettings {
  std::string address = layout::kDefaultIPAddress;
  std::uint32_t port = layout::kDefaultPortNum;
  std::uint32_t logging = layout::kDefaultLogging;
  // Channels of layout::kPinValues, index for index.
  std::array<std::uint32_t, layout::kPinValueCount> pins = FreshPinChannels();
  // No registration of ours was found: a first install, whose fresh own-view
  // API 04.04 registration also writes ZIVORN.ini's address.
  bool firstInstall = true;
};

// A first install's values (the defaults, ZIVORN.ini included).
inline const KeptSettings& FirstInstallSettings() {
  static const KeptSettings defaults;
  return defaults;
}

// What the dialog would show, read (for reading only) from the registrations
// that exist now. Each value from the first place that holds it as its kind:
//   address, port:     API 04.04 32-bit view, API 04.04 64-bit view, then
//                      ZIVORN.ini (the address only), then the default;
//   logging, pins:     API 04.04 32-bit view, API 04.04 64-bit view, API
//                      05.00 32-bit view, API 05.00 64-bit view, then the default.
// The 64-bit view only when `view64`.
KeptSettings ReadKeptSettings(RegistrationEnvironment& env, bool view64);

// Gives the kept settings when a registration is about to be created: read
// once, at the first creation of a session, before it writes anything.
using KeptSettingsSource = std::function<const KeptSettings&()>;

}  // namespace vorn
