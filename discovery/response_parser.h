#pragma once
// Reading one received mDNS datagram into a DiscoveredDevice.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "discovery/discovered_device.h"

namespace vorn {

// Reads a DNS response: skips its questions, then walks the answer, authority
// and additional records as one run. The address is the last A record's (first
// 4 bytes of its data); the label is the first label of the last PTR target
// that does not begin with a compression pointer.
//
// Only what was read whole counts: the walk stops at the first record whose
// name, fields or data run past the received bytes, and the records complete
// before it still count. Nothing is returned for a query (QR clear), for a
// header or question section that runs past the end, or when no complete A
// record was read, so an entry never carries an address it did not receive.
// An A record whose data is shorter than 4 bytes carries no address and is
// passed over.
//
// The walk copies nothing and allocates nothing: the label is the one text
// made, once the walk is over (a heap block only when it outgrows the
// string's own buffer).
[[nodiscard]] std::optional<DiscoveredDevice> ParseResponse(const std::uint8_t* data, std::size_t size);

}  // namespace vorn
