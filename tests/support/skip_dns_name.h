#pragma once
// WalkDnsName with the first label as owned text, for tests and the fuzzer
// that compare labels after the datagram is gone.

#include <optional>
#include <string>
#include <string_view>

#include "discovery/dns_name.h"

namespace vorn {

// WalkDnsName, storing the first label's text (DnsLabelText) in `firstLabel`
// where WalkDnsName would store its view.
inline std::optional<std::size_t> SkipDnsName(ByteCursor& cursor, std::string* firstLabel) {
  std::optional<std::string_view> label;
  const std::optional<std::size_t> occupied = WalkDnsName(cursor, firstLabel != nullptr ? &label : nullptr);
  if (label && firstLabel != nullptr) firstLabel->assign(DnsLabelText(*label));
  return occupied;
}

}  // namespace vorn
