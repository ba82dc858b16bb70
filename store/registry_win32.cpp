#include "store/registry_win32.h"

#include <windows.h>

#include <cstring>
#include <string>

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

RegStatus Win32Registry::OpenKey(RawKey parent, std::string_view path, RegView view, RawKey* key) {
  HKEY opened = nullptr;
  const LONG status =
      RegOpenKeyExA(ToHkey(parent), std::string(path).c_str(), 0, KEY_ALL_ACCESS | ViewFlag(view), &opened);
  *key = status == ERROR_SUCCESS ? FromHkey(opened) : kNoKey;
  return status;
}

RegStatus Win32Registry::CreateKey(RawKey parent, std::string_view path, RegView view, RawKey* key) {
  HKEY created = nullptr;
  const std::string text(path);
  LONG status;
  if (ViewFlag(view) == 0) {
    status = RegCreateKeyA(ToHkey(parent), text.c_str(), &created);
  } else {
    status = RegCreateKeyExA(ToHkey(parent), text.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS | ViewFlag(view), nullptr, &created, nullptr);
  }
  *key = status == ERROR_SUCCESS ? FromHkey(created) : kNoKey;
  return status;
}

RegStatus Win32Registry::EnumKey(RawKey key, std::uint32_t index, std::string* name) {
  char buffer[kNameBufferSize];
  const LONG status = RegEnumKeyA(ToHkey(key), index, buffer, kNameBufferSize);
  if (status == ERROR_SUCCESS) name->assign(buffer, strnlen(buffer, kNameBufferSize));
  return status;
}

RegStatus Win32Registry::QueryValue(RawKey key, std::string_view name, std::size_t capacity,
                                    std::vector<std::uint8_t>* data) {
  data->assign(capacity, 0);
  DWORD size = static_cast<DWORD>(capacity);
  const LONG status = RegQueryValueExA(ToHkey(key), std::string(name).c_str(), nullptr, nullptr,
                                       capacity != 0 ? data->data() : nullptr, &size);
  // Only what the registry returned counts; the rest of the buffer is not data.
  if (status == ERROR_SUCCESS) {
    data->resize(size < capacity ? size : capacity);
  } else {
    data->clear();
  }
  return status;
}

RegStatus Win32Registry::SetValue(RawKey key, std::string_view name, std::uint32_t type,
                                  const std::uint8_t* data, std::size_t size) {
  return RegSetValueExA(ToHkey(key), std::string(name).c_str(), 0, type, data, static_cast<DWORD>(size));
}

RegStatus Win32Registry::DeleteSubKey(RawKey parent, std::string_view name) {
  return RegDeleteKeyA(ToHkey(parent), std::string(name).c_str());
}

RegStatus Win32Registry::DeleteKeyByPath(std::string_view path, RegView view) {
  const std::string text(path);
  if (ViewFlag(view) == 0) return RegDeleteKeyA(HKEY_LOCAL_MACHINE, text.c_str());
  return RegDeleteKeyExA(HKEY_LOCAL_MACHINE, text.c_str(), ViewFlag(view), 0);
}

RegStatus Win32Registry::CloseKey(RawKey key) { return RegCloseKey(ToHkey(key)); }

}  // namespace vorn
