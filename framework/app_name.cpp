/*
 * Answers with the stored name while it is non-empty; otherwise each request derives one afresh
 * from the executable's path.
 */
#include "framework/app_name.h"

#include <windows.h>

#include <array>

namespace vorn {
namespace {

// Built on first use, so the constructor of a global CWinApp can store a name whatever the order
// in which source files initialize their globals.
std::string& GivenName() {
  static std::string name;
  return name;
}

std::string ModuleBaseName() {
  std::array<char, MAX_PATH> path{};
  const DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A truncated path may lack its terminating zero: use the length only.
  std::string name(path.data(), length < path.size() ? length : path.size());
  const auto slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const auto dot = name.find_last_of('.');
  // Only the last extension goes: panel.v2.exe gives panel.v2. A name whose only dot comes first
  // stays whole.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

std::string ApplicationName() {
  const std::string& given = GivenName();
  return given.empty() ? ModuleBaseName() : given;
}

void SetApplicationName(std::string name) { GivenName() = std::move(name); }

}  // namespace vorn
