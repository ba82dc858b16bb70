/*
 * Reads the trimmed text digit by digit and gives no number, rather than a partial one, as soon as
 * a character or the size is wrong.
 */
#include "framework/unsigned_decimal.h"

namespace vorn {

std::optional<std::uint32_t> ParseUnsignedDecimal(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checking after each digit keeps the 64-bit product from wrapping; 4294967296 is refused at
    // its last digit.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace vorn
