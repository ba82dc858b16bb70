#include "discovery/dns_name.h"

#include <algorithm>

namespace vorn {

std::optional<std::size_t> SkipDnsName(ByteCursor& cursor, std::string* firstLabel) {
  ByteCursor probe = cursor;
  std::optional<std::string> label;
  bool firstItem = true;
  for (;;) {
    std::uint8_t length = 0;
    if (!probe.ReadU8(&length)) return std::nullopt;
    if (length == 0) {
      if (firstItem) label.emplace();
      break;
    }
    if (length > kMaxDnsLabelLength) {
      if (!probe.Skip(1)) return std::nullopt;
      break;
    }
    const std::uint8_t* bytes = nullptr;
    if (!probe.ReadBytes(length, &bytes)) return std::nullopt;
    // The label is kept as zero-terminated text: a zero byte inside it ends it.
    if (firstItem) label.emplace(reinterpret_cast<const char*>(bytes), std::find(bytes, bytes + length, 0) - bytes);
    firstItem = false;
  }
  if (firstLabel != nullptr && label) *firstLabel = std::move(*label);
  const std::size_t occupied = probe.Offset() - cursor.Offset();
  cursor = probe;
  return occupied;
}

}  // namespace vorn
