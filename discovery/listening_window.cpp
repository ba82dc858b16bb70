/*
 * Derives each wait from the time already spent, so that repeated waits cannot add up past the
 * ceiling.
 */
#include "discovery/listening_window.h"

#include <algorithm>

namespace vorn {

std::optional<std::chrono::milliseconds> NextListeningWait(std::chrono::milliseconds elapsed,
                                                           std::chrono::seconds quiet) {
  const std::chrono::milliseconds left = kListeningCeiling - elapsed;
  if (left <= std::chrono::milliseconds::zero()) return std::nullopt;
  // With a quiet interval of 1 s, 19.4 s elapsed gives 600 ms; a negative interval counts as zero.
  return std::min<std::chrono::milliseconds>(std::max(quiet, std::chrono::seconds::zero()), left);
}

}  // namespace vorn
