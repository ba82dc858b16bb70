#pragma once
// The settings lock as a test holds it: it gives the lock or the refusal it
// is told to, counts how often it is held, and watches a registry and
// settings files so that a write made while nobody holds the lock shows.

#include <string>
#include <vector>

#include "store/registry.h"
#include "store/settings_files.h"
#include "store/settings_lock.h"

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
class LockWatchingRegistry final : public Registry {
 public:
  LockWatchingRegistry(Registry& inner, FakeSettingsLock& lock) : inner_(inner), lock_(lock) {}

  RawKey LocalMachine() const override { return inner_.LocalMachine(); }
  RegExpected<RawKey> OpenKey(RawKey parent, std::string_view path, RegView view, KeyAccess access) override {
    return inner_.OpenKey(parent, path, view, access);
  }
  RegExpected<RawKey> CreateKey(RawKey parent, std::string_view path, RegView view) override {
    Note("create key", path);
    return inner_.CreateKey(parent, path, view);
  }
  RegExpected<std::string> EnumKey(RawKey key, std::uint32_t index) override { return inner_.EnumKey(key, index); }
  RegExpected<RegValue> QueryValue(RawKey key, std::string_view name, std::size_t capacity) override {
    return inner_.QueryValue(key, name, capacity);
  }
  RegResult SetValue(RawKey key, std::string_view name, std::uint32_t type, const std::uint8_t* data,
                     std::size_t size) override {
    Note("set value", name);
    return inner_.SetValue(key, name, type, data, size);
  }
  RegResult DeleteSubKey(RawKey parent, std::string_view name) override {
    Note("delete key", name);
    return inner_.DeleteSubKey(parent, name);
  }
  RegResult DeleteKeyByPath(std::string_view path, RegView view) override {
    Note("delete key", path);
    return inner_.DeleteKeyByPath(path, view);
  }
  RegResult CloseKey(RawKey key) override { return inner_.CloseKey(key); }

 private:
  void Note(const char* what, std::string_view name) {
    if (lock_.depth == 0) lock_.unlockedWrites.push_back(std::string(what) + " " + std::string(name));
  }
  Registry& inner_;
  FakeSettingsLock& lock_;
};

// The same for the settings files.
class LockWatchingProfiles final : public ProfileFiles {
 public:
  LockWatchingProfiles(ProfileFiles& inner, FakeSettingsLock& lock) : inner_(inner), lock_(lock) {}

  std::string ReadString(std::string_view section, std::string_view key, std::string_view path,
                         std::size_t capacity) override {
    return inner_.ReadString(section, key, path, capacity);
  }
  RegResult WriteString(std::string_view section, std::string_view key, std::string_view text,
                        std::string_view path) override {
    if (lock_.depth == 0) lock_.unlockedWrites.push_back("write " + std::string(path) + " " + std::string(key));
    return inner_.WriteString(section, key, text, path);
  }

 private:
  ProfileFiles& inner_;
  FakeSettingsLock& lock_;
};

}  // namespace vorn::testing
