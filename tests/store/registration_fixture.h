#pragma once
// The in-memory environment the registration tests run against.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "store/memory_registry.h"
#include "store/memory_settings_files.h"
#include "store/registration_environment.h"

namespace vorn::testing {

// Version resources by file path.
class FakeFileVersions final : public FileVersions {
 public:
  std::map<std::string, FileVersionInfo> files;
  std::optional<FileVersionInfo> Read(const std::string& path) override {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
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
  FakeFileVersions versions_;
  RegistrationEnvironment env_{registry_, profiles_, system_, versions_};

  void SeedDeviceKey(RegView view, const std::string& path, const char* vendor, const char* name) {
    testing::SeedDeviceKey(registry_, view, path, vendor, name);
  }
};

}  // namespace vorn::testing
