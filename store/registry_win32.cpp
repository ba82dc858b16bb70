#include "store/registry_win32.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <utility>

#include "base/own_registry_keys_win32.h"

namespace vorn {

namespace {

HKEY ToHkey(RawKey key) { return reinterpret_cast<HKEY>(key); }
RawKey FromHkey(HKEY key) { return reinterpret_cast<RawKey>(key); }

// The flag that selects `view`; 0 for the program's own view in the 32-bit build.
REGSAM ViewFlag(RegView view) {
  if (view == RegView::Native64) return KEY_WOW64_64KEY;
#ifdef _WIN64
  return KEY_WOW64_32KEY;
#else
  return 0;
#endif
}

// Sub-key names are read into this many bytes.
constexpr DWORD kNameBufferSize = 5000;

}  // namespace

RawKey Win32Registry::LocalMachine() const { return FromHkey(HKEY_LOCAL_MACHINE); }

RegExpected<RawKey> Win32Registry::OpenKey(RawKey parent, std::string_view path, RegView view, KeyAccess access) {
  HKEY opened = nullptr;
  const REGSAM rights = access == KeyAccess::Read ? KEY_READ : KEY_ALL_ACCESS;
  const LONG status = RegOpenKeyExA(ToHkey(parent), std::string(path).c_str(), 0, rights | ViewFlag(view), &opened);
  return {status == ERROR_SUCCESS ? FromHkey(opened) : kNoKey, RegResult(status)};
}

RegExpected<RawKey> Win32Registry::CreateKey(RawKey parent, std::string_view path, RegView view) {
  HKEY created = nullptr;
  const std::string text(path);
  // Every key made here is ours and gets our permissions (an existing key
  // keeps its own). Full access is asked exactly: RegCreateKeyA would settle
  // for fewer rights without failing, and a key that refuses writing would
  // pass for created.
  const RegResult status = CreateOwnKey(ToHkey(parent), text.c_str(), KEY_ALL_ACCESS | ViewFlag(view), &created);
  return {status.ok() ? FromHkey(created) : kNoKey, status};
}

RegExpected<std::string> Win32Registry::EnumKey(RawKey key, std::uint32_t index) {
  char buffer[kNameBufferSize];
  const LONG status = RegEnumKeyA(ToHkey(key), index, buffer, kNameBufferSize);
  if (status != ERROR_SUCCESS) return {std::string(), RegResult(status)};
  return {std::string(buffer, strnlen(buffer, kNameBufferSize)), RegResult(status)};
}

RegExpected<RegValue> Win32Registry::QueryValue(RawKey key, std::string_view name, std::size_t capacity) {
  RegValue value;
  value.data.assign(capacity, 0);
  DWORD type = 0;
  DWORD size = static_cast<DWORD>(capacity);
  const LONG status = RegQueryValueExA(ToHkey(key), std::string(name).c_str(), nullptr, &type,
                                       capacity != 0 ? value.data.data() : nullptr, &size);
  if (status != ERROR_SUCCESS) return {RegValue(), RegResult(status)};
  // Only what the registry returned counts; the rest of the buffer is not data.
  value.data.resize(size < capacity ? size : capacity);
  value.type = type;
  return {std::move(value), RegResult(status)};
}

RegResult Win32Registry::SetValue(RawKey key, std::string_view name, std::uint32_t type, const std::uint8_t* data,
                                  std::size_t size) {
  return RegResult(RegSetValueExA(ToHkey(key), std::string(name).c_str(), 0, type, data, static_cast<DWORD>(size)));
}

RegResult Win32Registry::DeleteSubKey(RawKey parent, std::string_view name) {
  // The parent's handle already is of its view.
  return DeleteKeyNotFollowingLinks(ToHkey(parent), std::string(name).c_str(), 0);
}

RegResult Win32Registry::DeleteKeyByPath(std::string_view path, RegView view) {
  return DeleteKeyNotFollowingLinks(HKEY_LOCAL_MACHINE, std::string(path).c_str(), ViewFlag(view));
}

RegResult Win32Registry::CloseKey(RawKey key) { return RegResult(RegCloseKey(ToHkey(key))); }

}  // namespace vorn
