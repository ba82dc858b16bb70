#pragma once
// The registry binding over advapi32 (A forms).
//
// The program's own view is the 32-bit view. The 32-bit build reaches it with
// the plain calls; the 64-bit build (which stands in for the 32-bit program in
// tests) adds KEY_WOW64_32KEY so that it touches exactly the same keys.

#include "store/registry.h"

namespace vorn {

class Win32Registry final : public Registry {
 public:
  RawKey LocalMachine() const override;
  RegExpected<RawKey> OpenKey(RawKey parent, std::string_view path, RegView view, KeyAccess access) override;
  RegExpected<RawKey> CreateKey(RawKey parent, std::string_view path, RegView view) override;
  RegExpected<std::string> EnumKey(RawKey key, std::uint32_t index) override;
  RegExpected<RegValue> QueryValue(RawKey key, std::string_view name, std::size_t capacity) override;
  RegResult SetValue(RawKey key, std::string_view name, std::uint32_t type, const std::uint8_t* data,
                     std::size_t size) override;
  RegResult DeleteSubKey(RawKey parent, std::string_view name) override;
  RegResult DeleteKeyByPath(std::string_view path, RegView view) override;
  RegResult CloseKey(RawKey key) override;
};

}  // namespace vorn
