#pragma once
// The in-memory environment the registration tests run against.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "store/registration_environment.h"
#include "tests/support/memory_registry.h"
#include "tests/support/memory_settings_files.h"

namespace vorn::testing {

// Version resources by file path. Given the system it runs on, it redirects
// as 64-bit Windows does for a 32-bit program: a read in the program's own
// view of a file in the system directory finds the 32-bit system directory's.
class FakeFileVersions final : public FileVersions {
 public:
  FakeFileVersions() = default;
  explicit FakeFileVersions(const MemorySystemInfo& system) : system_(&system) {}

  std::map<std::string, FileVersionInfo> files;

  std::optional<FileVersionInfo> Read(const std::string& path, RegView view) override {
    std::string seen = path;
    const std::string& systemDirectory = system_ != nullptr ? system_->systemDirectory : std::string();
    if (system_ != nullptr && system_->wow64 && view == RegView::Own32 &&
        seen.compare(0, systemDirectory.size() + 1, systemDirectory + "\\") == 0) {
      seen.replace(0, systemDirectory.size(), system_->systemWow64Directory);
    }
    const auto found = files.find(seen);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }

 private:
  const MemorySystemInfo* system_ = nullptr;
};

// A device key with the two identity values (each left out when null).
inline void SeedDeviceKey(MemoryRegistry& registry, RegView view, const std::string& path, const char* vendor,
                          const char* name) {
  registry.SeedKey(view, path);
  if (vendor != nullptr) registry.SeedText(view, path, "Vendor", vendor);
  if (name != nullptr) registry.SeedText(view, path, "Name", name);
}

class RegistrationTest : public ::testing::Test {
 protected:
  MemoryRegistry registry_;
  MemorySystemInfo system_;
  MemoryProfileFiles profiles_{system_};
  FakeFileVersions versions_{system_};
  RegistrationEnvironment env_{registry_, profiles_, system_, versions_};

  void SeedDeviceKey(RegView view, const std::string& path, const char* vendor, const char* name) {
    testing::SeedDeviceKey(registry_, view, path, vendor, name);
  }
};

}  // namespace vorn::testing
