#pragma once
// A registry and settings files that lose power at write N: they pass every
// call to the doubles they wrap, count the writes (a value set, a key created
// or deleted, a settings-file entry written), and from write N on refuse each
// one with "access denied", changing nothing. Or write N alone is refused.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "store/registry.h"
#include "store/settings_files.h"
#include "tests/support/forwarding_profile_files.h"
#include "tests/support/forwarding_registry.h"

namespace vorn::testing {

class FaultPlan {
 public:
  // 0: no write fails.
  void FailFrom(int write) {
    failFrom_ = write;
    only_ = false;
    writes_ = 0;
    succeeded_.clear();
  }
  // Write `write` alone fails, as one refused write among others that take.
  void FailOnly(int write) {
    FailFrom(write);
    only_ = true;
  }
  // Counts one write; true when it is to fail.
  bool Fails() {
    ++writes_;
    return failFrom_ > 0 && (only_ ? writes_ == failFrom_ : writes_ >= failFrom_);
  }
  // The outcome of a write that was let through.
  template <class Result>
  Result Passed(Result result) {
    if (result.ok()) succeeded_.push_back(writes_);
    return result;
  }
  int Writes() const { return writes_; }
  // The numbers of the writes that took, since FailFrom: a refused write
  // whose failure was expected anyway (a parent other keys still hold) is no
  // fault to inject.
  const std::vector<int>& Succeeded() const { return succeeded_; }

 private:
  int failFrom_ = 0;
  bool only_ = false;
  int writes_ = 0;
  std::vector<int> succeeded_;
};

class FaultingRegistry final : public ForwardingRegistry {
 public:
  FaultingRegistry(Registry& inner, FaultPlan& plan) : ForwardingRegistry(inner), plan_(plan) {}

  RegExpected<RawKey> CreateKey(RawKey parent, std::string_view path, RegView view) override {
    if (plan_.Fails()) return kRegAccessDenied;
    return plan_.Passed(inner().CreateKey(parent, path, view));
  }
  RegResult SetValue(RawKey key, std::string_view name, std::uint32_t type, const std::uint8_t* data,
                     std::size_t size) override {
    if (plan_.Fails()) return kRegAccessDenied;
    return plan_.Passed(inner().SetValue(key, name, type, data, size));
  }
  RegResult DeleteSubKey(RawKey parent, std::string_view name) override {
    if (plan_.Fails()) return kRegAccessDenied;
    return plan_.Passed(inner().DeleteSubKey(parent, name));
  }
  RegResult DeleteKeyByPath(std::string_view path, RegView view) override {
    if (plan_.Fails()) return kRegAccessDenied;
    return plan_.Passed(inner().DeleteKeyByPath(path, view));
  }

 private:
  FaultPlan& plan_;
};

class FaultingProfileFiles final : public ForwardingProfileFiles {
 public:
  FaultingProfileFiles(ProfileFiles& inner, FaultPlan& plan) : ForwardingProfileFiles(inner), plan_(plan) {}

  WindowsStatus WriteString(std::string_view section, std::string_view key, std::string_view text,
                            std::string_view file) override {
    if (plan_.Fails()) return kRegAccessDenied;
    return plan_.Passed(inner().WriteString(section, key, text, file));
  }

 private:
  FaultPlan& plan_;
};

}  // namespace vorn::testing
