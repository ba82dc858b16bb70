/*
 * Wraps WalkDnsName for callers that want the first label as a string of their own.
 */
#include "discovery/dns_name.h"

namespace vorn {

std::optional<std::size_t> SkipDnsName(ByteCursor& cursor, std::string* firstLabel) {
  std::optional<std::string_view> label;
  const std::optional<std::size_t> occupied = WalkDnsName(cursor, firstLabel != nullptr ? &label : nullptr);
  // The label is set only when firstLabel was given, so the pointer is not null here.
  if (label) firstLabel->assign(DnsLabelText(*label));
  return occupied;
}

}  // namespace vorn
