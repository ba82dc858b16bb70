#pragma once
// Marks a result that is let pass on purpose. Each use says why in its second
// argument, so that `grep -rn IgnoreResult` lists every place where a failure
// is not acted on.

namespace vorn {

template <class Result>
constexpr void IgnoreResult(const Result&, const char* /*why*/) {}

}  // namespace vorn
