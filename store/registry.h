#pragma once
// The registry operations the system relies on, behind one small interface.
// Bindings: store/registry_win32.* (advapi32, A forms) and, for tests, the
// in-memory registry in tests/support.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ignore_result.h"
#include "base/windows_status.h"

namespace vorn {

// The outcome of a registry call is the Windows status it ends with.
using RegResult = WindowsStatus;

inline constexpr RegResult kRegSuccess{0};
inline constexpr RegResult kRegFileNotFound{2};
inline constexpr RegResult kRegAccessDenied{5};
inline constexpr RegResult kRegInvalidHandle{6};
inline constexpr RegResult kRegMoreData{234};
inline constexpr RegResult kRegNoMoreItems{259};
inline constexpr RegResult kRegKeyDeleted{1018};

// What a call produced together with its outcome. The value can be taken only
// from a success: taking it from a failure is a programming error, and throws
// std::logic_error so that it cannot pass unseen.
template <class T>
class [[nodiscard]] RegExpected {
 public:
  RegExpected(T value, RegResult result) : value_(std::move(value)), result_(result) {}
  // A failure: nothing was produced.
  RegExpected(RegResult failure) : result_(failure) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return result_.ok(); }
  RegResult result() const { return result_; }

  const T& value() const& { return Checked(*this).value_; }
  T& value() & { return Checked(*this).value_; }
  T&& value() && { return std::move(Checked(*this).value_); }
  // The value of a success, else `fallback`.
  T value_or(T fallback) && { return ok() ? std::move(value_) : std::move(fallback); }

 private:
  template <class Self>
  static Self& Checked(Self& self) {
    if (!self.ok()) throw std::logic_error("the value of a failed registry call was taken");
    return self;
  }

  T value_{};
  RegResult result_;
};

// A read that failed for another reason than the value's absence or its
// size: the value may hold a setting that cannot be seen.
constexpr bool IsReadRefusal(RegResult result) {
  return !result.ok() && result != kRegFileNotFound && result != kRegMoreData;
}

// Value types as the registry stores them.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegDword = 4;

// A value as stored: its type and its data bytes.
struct RegValue {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

// The program is a 32-bit program: its own view is the 32-bit view. The 64-bit
// view exists only on 64-bit Windows.
enum class RegView { Own32, Native64 };

// What an open asks for: reading (a standard user has it on HKEY_LOCAL_MACHINE)
// or everything, for the paths that write.
enum class KeyAccess { Read, Write };

// How a walk over a key's sub-keys goes on after visiting one.
enum class SubKeyStep { Next, Stop };

// An opened key as the binding knows it (an HKEY on Windows). 0 is no key.
using RawKey = std::uintptr_t;
inline constexpr RawKey kNoKey = 0;

class Registry {
 public:
  virtual ~Registry() = default;

  // HKEY_LOCAL_MACHINE.
  virtual RawKey LocalMachine() const = 0;
  // Opens parent\path in `view` for `access` (Write: full access). A key
  // opened for reading refuses writes with kRegAccessDenied.
  virtual RegExpected<RawKey> OpenKey(RawKey parent, std::string_view path, RegView view, KeyAccess access) = 0;
  // Creates every missing key along parent\path, or opens the existing key.
  virtual RegExpected<RawKey> CreateKey(RawKey parent, std::string_view path, RegView view) = 0;
  // Name of sub-key number `index` (from 0); kRegNoMoreItems past the last.
  virtual RegExpected<std::string> EnumKey(RawKey key, std::uint32_t index) = 0;
  // The value's type and data; kRegMoreData when the data exceeds `capacity`
  // bytes (then no data is returned).
  virtual RegExpected<RegValue> QueryValue(RawKey key, std::string_view name, std::size_t capacity) = 0;
  virtual RegResult SetValue(RawKey key, std::string_view name, std::uint32_t type, const std::uint8_t* data,
                             std::size_t size) = 0;
  // Deletes sub-key `name` of an open key, in that key's view, when it has no sub-keys.
  virtual RegResult DeleteSubKey(RawKey parent, std::string_view name) = 0;
  // Deletes HKEY_LOCAL_MACHINE\path in `view` when it has no sub-keys.
  virtual RegResult DeleteKeyByPath(std::string_view path, RegView view) = 0;
  virtual RegResult CloseKey(RawKey key) = 0;
};

// The walk RegKey::EnumSubKeys makes, over a key the caller owns otherwise.
template <class Visit>
RegResult EnumSubKeys(Registry& registry, RawKey key, Visit&& visit) {
  for (std::uint32_t index = 0;; ++index) {
    const RegExpected<std::string> name = registry.EnumKey(key, index);
    if (!name.ok()) return name.result();
    if (visit(name.value()) == SubKeyStep::Stop) return kRegSuccess;
  }
}

// Reader limits: a text value allows 5000 bytes (4999 characters and the zero),
// a number read allows 20000 bytes of data.
inline constexpr std::size_t kRegTextCapacity = 5000;
inline constexpr std::size_t kRegNumberCapacity = 20000;

// Owns one open key: closes it when destroyed unless it was closed before.
class RegKey {
 public:
  RegKey() = default;
  RegKey(Registry& registry, RawKey key) : registry_(&registry), key_(key) {}
  RegKey(RegKey&& other) noexcept;
  RegKey& operator=(RegKey&& other) noexcept;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  ~RegKey();

  bool IsOpen() const { return key_ != kNoKey; }
  RawKey Raw() const { return key_; }

  // Closes the key; closing no key fails as RegCloseKey(NULL) does.
  RegResult Close();

  // Writers: REG_SZ with its terminating zero, REG_DWORD as 4 bytes, least
  // significant first. On no key they fail with kRegInvalidHandle.
  RegResult SetText(std::string_view name, std::string_view text) const;
  RegResult SetNumber(std::string_view name, std::uint32_t value) const;

  // The value as stored, when it fits in `capacity` bytes.
  RegExpected<RegValue> ReadValue(std::string_view name, std::size_t capacity) const;
  // The value read as text (TextOf) within kRegTextCapacity, or as a number
  // (NumberOf) within kRegNumberCapacity; no value when it cannot be read so.
  // The stored type is not checked.
  std::optional<std::string> ReadText(std::string_view name) const;
  std::optional<std::uint32_t> ReadNumber(std::string_view name) const;

  // Name of sub-key number `index`; kRegNoMoreItems past the last.
  RegExpected<std::string> SubKeyName(std::uint32_t index) const;
  // Visits the sub-keys by name in enumeration order. Each name is asked for
  // only once the visit before it returned Next, so a walk that stops early
  // asks no further and the visits may open and read keys in between. Ends
  // with kRegSuccess when a visit stopped it, kRegNoMoreItems past the last
  // sub-key, or the enumeration's failure.
  template <class Visit>
  RegResult EnumSubKeys(Visit&& visit) const {
    if (!IsOpen() || registry_ == nullptr) return kRegInvalidHandle;
    return vorn::EnumSubKeys(*registry_, key_, std::forward<Visit>(visit));
  }
  // Opens sub-key `name` of this key in `view`.
  RegExpected<RegKey> OpenSubKey(std::string_view name, RegView view, KeyAccess access = KeyAccess::Write) const;
  // Creates (or opens) sub-key path `name` of this key in `view`.
  RegExpected<RegKey> CreateSubKey(std::string_view name, RegView view) const;
  // Deletes sub-key `name` (it must have no sub-keys of its own).
  RegResult DeleteSubKey(std::string_view name) const;

 private:
  Registry* registry_ = nullptr;
  RawKey key_ = kNoKey;
};

// The stored forms: REG_SZ data is the text and its terminating zero; REG_DWORD
// data is 4 bytes, least significant first.
std::vector<std::uint8_t> EncodeRegText(std::string_view text);
std::vector<std::uint8_t> EncodeRegNumber(std::uint32_t value);

// Reading stored data back. Text: the bytes up to the first zero, or all of
// them when it was stored without one (some installers do; Windows then
// returns just the bytes stored). Number: the first four bytes, least
// significant first; none when there are fewer.
std::string TextOf(const std::vector<std::uint8_t>& data);
std::optional<std::uint32_t> NumberOf(const std::vector<std::uint8_t>& data);

// Opens or creates HKEY_LOCAL_MACHINE\path.
RegExpected<RegKey> OpenLocalMachineKey(Registry& registry, std::string_view path, RegView view,
                                        KeyAccess access = KeyAccess::Write);
RegExpected<RegKey> CreateLocalMachineKey(Registry& registry, std::string_view path, RegView view);

}  // namespace vorn
