#pragma once
// The registry operations the system relies on, behind one small interface.
// Bindings: store/registry_win32.* (advapi32, A forms) and
// store/memory_registry.* (an in-memory registry for tests).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// Windows status codes (winerror.h values): 0 is success, anything else failure.
using RegStatus = long;
inline constexpr RegStatus kRegSuccess = 0;
inline constexpr RegStatus kRegFileNotFound = 2;
inline constexpr RegStatus kRegAccessDenied = 5;
inline constexpr RegStatus kRegInvalidHandle = 6;
inline constexpr RegStatus kRegMoreData = 234;
inline constexpr RegStatus kRegNoMoreItems = 259;
inline constexpr RegStatus kRegKeyDeleted = 1018;

// Value types as the registry stores them.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegDword = 4;

// The program is a 32-bit program: its own view is the 32-bit view. The 64-bit
// view exists only on 64-bit Windows.
enum class RegView { Own32, Native64 };

// An opened key as the binding knows it (an HKEY on Windows). 0 is no key.
using RawKey = std::uintptr_t;
inline constexpr RawKey kNoKey = 0;

class Registry {
 public:
  virtual ~Registry() = default;

  // HKEY_LOCAL_MACHINE.
  virtual RawKey LocalMachine() const = 0;
  // Opens parent\path with full access in `view`. On failure *key is kNoKey.
  virtual RegStatus OpenKey(RawKey parent, std::string_view path, RegView view, RawKey* key) = 0;
  // Creates every missing key along parent\path, or opens the existing key.
  virtual RegStatus CreateKey(RawKey parent, std::string_view path, RegView view, RawKey* key) = 0;
  // Name of sub-key number `index` (from 0); kRegNoMoreItems past the last.
  virtual RegStatus EnumKey(RawKey key, std::uint32_t index, std::string* name) = 0;
  // The value's data, whatever its type; kRegMoreData when it exceeds `capacity`
  // bytes (then *data is left empty).
  virtual RegStatus QueryValue(RawKey key, std::string_view name, std::size_t capacity,
                               std::vector<std::uint8_t>* data) = 0;
  virtual RegStatus SetValue(RawKey key, std::string_view name, std::uint32_t type,
                             const std::uint8_t* data, std::size_t size) = 0;
  // Deletes sub-key `name` of an open key, in that key's view, when it has no sub-keys.
  virtual RegStatus DeleteSubKey(RawKey parent, std::string_view name) = 0;
  // Deletes HKEY_LOCAL_MACHINE\path in `view` when it has no sub-keys.
  virtual RegStatus DeleteKeyByPath(std::string_view path, RegView view) = 0;
  virtual RegStatus CloseKey(RawKey key) = 0;
};

// Owns one open key: closes it when destroyed unless it was closed before.
class RegKey {
 public:
  RegKey() = default;
  RegKey(Registry& registry, RawKey key) : registry_(&registry), key_(key) {}
  RegKey(RegKey&& other) noexcept;
  RegKey& operator=(RegKey&& other) noexcept;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  ~RegKey() { Close(); }

  bool IsOpen() const { return key_ != kNoKey; }
  RawKey Raw() const { return key_; }

  // Closes the key; closing no key fails as RegCloseKey(NULL) does.
  RegStatus Close();

  // Writers: REG_SZ with its terminating zero, REG_DWORD as 4 bytes, least
  // significant first. On no key they fail with kRegInvalidHandle.
  RegStatus SetText(std::string_view name, std::string_view text) const;
  RegStatus SetNumber(std::string_view name, std::uint32_t value) const;

  // A text value: its bytes up to the first zero, or all of them when it was
  // stored without one. No value when it cannot be read (missing, or larger
  // than kRegTextCapacity). The stored type is not checked.
  std::optional<std::string> ReadText(std::string_view name, RegStatus* status = nullptr) const;
  // A number value: the first four data bytes, least significant first. No value
  // when it cannot be read or holds fewer than four bytes. The type is not checked.
  std::optional<std::uint32_t> ReadNumber(std::string_view name, RegStatus* status = nullptr) const;

  // Name of sub-key number `index`; kRegNoMoreItems past the last.
  RegStatus SubKeyName(std::uint32_t index, std::string* name) const;
  // Opens sub-key `name` of this key in `view` into *out; *out holds no key on failure.
  RegStatus OpenSubKey(std::string_view name, RegView view, RegKey* out) const;
  // Creates (or opens) sub-key path `name` of this key in `view` into *out.
  RegStatus CreateSubKey(std::string_view name, RegView view, RegKey* out) const;
  // Deletes sub-key `name` (it must have no sub-keys of its own).
  RegStatus DeleteSubKey(std::string_view name) const;

 private:
  Registry* registry_ = nullptr;
  RawKey key_ = kNoKey;
};

// The stored forms: REG_SZ data is the text and its terminating zero; REG_DWORD
// data is 4 bytes, least significant first.
std::vector<std::uint8_t> EncodeRegText(std::string_view text);
std::vector<std::uint8_t> EncodeRegNumber(std::uint32_t value);

// Opens or creates HKEY_LOCAL_MACHINE\path into an owning RegKey (no key on failure).
RegStatus OpenLocalMachineKey(Registry& registry, std::string_view path, RegView view, RegKey* out);
RegStatus CreateLocalMachineKey(Registry& registry, std::string_view path, RegView view, RegKey* out);

// Reader limits: a text value allows 5000 bytes (4999 characters and the zero),
// a number read allows 20000 bytes of data.
inline constexpr std::size_t kRegTextCapacity = 5000;
inline constexpr std::size_t kRegNumberCapacity = 20000;

}  // namespace vorn
