#pragma once
// Comma-separated lists on the command line ("on:error,trace", "6-14=1,3-11=2").

#include <string_view>
#include <vector>

namespace vorn::ctl {

// Every item, empty ones included ("a,,b" has three), so that the caller
// can refuse them: an empty text is one empty item.
std::vector<std::string_view> SplitAtCommas(std::string_view text);

}  // namespace vorn::ctl
