#pragma once
// The writes that did not take. The save, the repair, the fresh registration
// and the removal each return the list of theirs, so that the caller decides
// what a person, an installer or a script is told; nothing is lost on the way.

#include <cstddef>
#include <string>
#include <vector>

#include "base/windows_status.h"
#include "store/registration_variant.h"
#include "store/registry.h"

namespace vorn {

struct WriteFailure {
  // The registration written, or nullptr for a settings file.
  const RegistrationVariant* registration = nullptr;
  // The settings file's name, for a file.
  std::string file;
  // The value ("IPAddress") or file entry ("[VendorInformation] DebugLevel");
  // empty when the registration's key itself could not be opened, created or
  // removed, so that none of its values were written.
  std::string value;
  // Why it did not take.
  WindowsStatus status;
};

// A registration's key that could not be opened, created or written at all is
// listed once, with the first code: its values are not listed one by one.
class [[nodiscard]] WriteFailures {
 public:
  void Add(WriteFailure failure);
  void Append(WriteFailures&& more);

  bool empty() const { return failures_.empty(); }
  std::size_t size() const { return failures_.size(); }
  auto begin() const { return failures_.begin(); }
  auto end() const { return failures_.end(); }
  const WriteFailure& operator[](std::size_t index) const { return failures_[index]; }

 private:
  std::vector<WriteFailure> failures_;
};

// "the API 04.04 registration (32-bit view)".
std::string RegistrationPlace(const RegistrationVariant& variant);
// The registration's place, or the file's name.
std::string FailurePlace(const WriteFailure& failure);
// What did not take: "\"IPAddress\" of " the place, or the place itself.
std::string FailureSubject(const WriteFailure& failure);
// One line without Windows' own text: the place, the value and the code,
// e.g. "\"IPAddress\" of the API 04.04 registration (32-bit view): Windows error 5".
std::string DescribeFailure(const WriteFailure& failure);

// The writes into one registration's key, each tried in turn: one that fails
// is listed and leaves the others to do. A key that is not open is listed as
// the key, rather than once for each of its values.
class RegistrationWrites {
 public:
  // `notOpen` is listed for a key that is not open: why it could not be
  // opened, when that is known.
  RegistrationWrites(const RegistrationVariant& variant, const RegKey& key, WriteFailures& failures,
                     RegResult notOpen = kRegInvalidHandle)
      : variant_(variant), key_(key), failures_(failures), notOpen_(notOpen) {}

  void Text(const char* name, const std::string& text) { Record(name, key_.SetText(name, text)); }
  void Number(const char* name, std::uint32_t value) { Record(name, key_.SetNumber(name, value)); }

 private:
  void Record(const char* name, RegResult result);

  const RegistrationVariant& variant_;
  const RegKey& key_;
  WriteFailures& failures_;
  RegResult notOpen_;
};

}  // namespace vorn
