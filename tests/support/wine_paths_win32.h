#pragma once
// The build's Unix paths as a test under Wine reaches them, and the
// environment the test command hands in.

#include <cstdlib>
#include <string>

namespace vorn::testing {

// Wine reaches the Unix root as drive Z:.
inline std::string WinePath(std::string unixPath) {
  for (char& c : unixPath) {
    if (c == '/') c = '\\';
  }
  return "Z:" + unixPath;
}

// A variable of the environment, "" when unset.
inline std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace vorn::testing
