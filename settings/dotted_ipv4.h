#pragma once
// A device address as text: the one form the system accepts from a person or
// a script, and that the status report expects in the registry.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// Exactly four decimal parts of 0 to 255 joined by single dots, nothing
// around them: no sign, no blank, no empty part, and no leading zero in a
// part of more than one digit ("010" is octal 8 to inet_addr and 10 to a
// person, so neither reading is taken). The address in network byte order
// (the layout of FormatIPv4's input), or nothing.
std::optional<std::uint32_t> ParseDottedIPv4(std::string_view text);

// The rule above in a person's words, for the messages that refuse an address.
inline constexpr char kDottedIPv4Rule[] = "four decimal parts 0 to 255, no leading zeros";

// Why `text` is not such an address, naming the text and the rule, for a
// person or a script to read; nothing when it is one.
std::optional<std::string> DottedIPv4Problem(std::string_view text);

}  // namespace vorn
