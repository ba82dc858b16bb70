#pragma once
// What `vornctl set` is asked to change, checked whole before anything is
// written. Anything not asked for keeps its stored value.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/device_settings.h"
#include "settings/pin_pairs.h"

namespace vorn::ctl {

// The pin pairs as kPinPairs names them, "6-14, 3-11, 12-13" and `last`
// before the last one; and the channels a pair takes, "1 to 12".
std::string PinPairNames(std::string_view last);
std::string ChannelRange();

struct RequestedChanges {
  // Dotted IPv4 text (ParseDottedIPv4's form), exactly as given.
  std::optional<std::string> address;
  // The whole logging word; 0 is off.
  std::optional<LoggingFlags> logging;
  PinChannels channels;

  bool Empty() const;
};

// The raw texts of set's options, as the command line gave them.
struct SetArgumentTexts {
  std::optional<std::string> address;
  std::optional<std::string> logging;
  // The texts given to --pins, each "PAIR=CHANNEL" items joined by commas.
  std::vector<std::string> pins;
};

// Every text checked; on the first bad one, nothing and `*error` names the
// option and says what is wrong ("--address: ...").
std::optional<RequestedChanges> CheckSetArguments(const SetArgumentTexts& texts, std::string* error);

}  // namespace vorn::ctl
