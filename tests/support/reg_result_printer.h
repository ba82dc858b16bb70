#pragma once
// Test failure messages show a registry result by its Windows status code.

#include <ostream>

#include "store/registry.h"

namespace vorn {

inline void PrintTo(RegResult result, std::ostream* out) { *out << "RegResult(" << result.code() << ")"; }

}  // namespace vorn
