#pragma once
// The settings lock as a test holds it: it gives the lock or the refusal it
// is told to, counts how often it is held, and watches a registry and
// settings files so that a write made while nobody holds the lock shows.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/registry.h"
#include "store/settings_files.h"
#include "store/settings_lock.h"
#include "tests/support/forwarding_profile_files.h"
#include "tests/support/forwarding_registry.h"

namespace vorn::testing {

class FakeSettingsLock final : public SettingsLock {
 public:
  // What the next Acquire gives when it does not give the lock.
  LockAttempt::Outcome answer = LockAttempt::Outcome::Held;
  WindowsStatus status;

  LockAttempt Acquire(std::chrono::milliseconds bound) override {
    bounds.push_back(bound);
    if (answer != LockAttempt::Outcome::Held) return {answer, status};
    ++depth;
    return {LockAttempt::Outcome::Held, kWindowsSuccess};
  }
  void Release() override {
    if (depth == 0)
      ++releasedUnheld;
    else
      --depth;
  }

  int depth = 0;
  int releasedUnheld = 0;
  std::vector<std::chrono::milliseconds> bounds;
  // Writes that reached the registry or a settings file while depth was 0.
  std::vector<std::string> unlockedWrites;
};

// Passes every call to `inner`, and notes each write made while `lock` is not held.
class LockWatchingRegistry final : public ForwardingRegistry {
 public:
  LockWatchingRegistry(Registry& inner, FakeSettingsLock& lock) : ForwardingRegistry(inner), lock_(lock) {}

  RegExpected<RawKey> CreateKey(RawKey parent, std::string_view path, RegView view) override {
    Note("create key", path);
    return inner().CreateKey(parent, path, view);
  }
  RegResult SetValue(RawKey key, std::string_view name, std::uint32_t type, const std::uint8_t* data,
                     std::size_t size) override {
    Note("set value", name);
    return inner().SetValue(key, name, type, data, size);
  }
  RegResult DeleteSubKey(RawKey parent, std::string_view name) override {
    Note("delete key", name);
    return inner().DeleteSubKey(parent, name);
  }
  RegResult DeleteKeyByPath(std::string_view path, RegView view) override {
    Note("delete key", path);
    return inner().DeleteKeyByPath(path, view);
  }

 private:
  void Note(const char* what, std::string_view name) {
    if (lock_.depth == 0) lock_.unlockedWrites.push_back(std::string(what) + " " + std::string(name));
  }
  FakeSettingsLock& lock_;
};

// The same for the settings files.
class LockWatchingProfiles final : public ForwardingProfileFiles {
 public:
  LockWatchingProfiles(ProfileFiles& inner, FakeSettingsLock& lock) : ForwardingProfileFiles(inner), lock_(lock) {}

  WindowsStatus WriteString(std::string_view section, std::string_view key, std::string_view text,
                            std::string_view path) override {
    if (lock_.depth == 0) lock_.unlockedWrites.push_back("write " + std::string(path) + " " + std::string(key));
    return inner().WriteString(section, key, text, path);
  }

 private:
  FakeSettingsLock& lock_;
};

}  // namespace vorn::testing
