#pragma once
// How long the search keeps listening: until the network has been quiet for
// the quiet interval, and never beyond a ceiling, so that a link whose mDNS
// traffic never pauses cannot keep Detect running for ever.

#include <chrono>
#include <optional>

namespace vorn {

inline constexpr std::chrono::seconds kListeningCeiling{20};
// The quiet interval of the dialog's Detect, and vornctl detect's default.
inline constexpr int kDetectQuietSeconds = 1;

// The next wait for a datagram, `elapsed` after listening began: the full
// quiet interval, cut short where it would pass the ceiling; nothing once the
// ceiling is reached. A wait that ends without a datagram ends listening.
std::optional<std::chrono::milliseconds> NextListeningWait(std::chrono::milliseconds elapsed,
                                                           std::chrono::seconds quiet);

}  // namespace vorn
