/*
 * Reads and writes INI profile files and asks Windows for its directories and for WOW64, all
 * through kernel32. The directory methods share QueryDirectory, which turns a failed call into an
 * empty string, as the caller sees no error code. Only WriteString reports why it failed.
 */
#include "store/settings_files_win32.h"

#include <windows.h>

#include <string>
#include <vector>

#include "base/windows_status_win32.h"

namespace vorn {

namespace {

constexpr UINT kWindowsDirectoryCapacity = 5000;
constexpr UINT kSystemDirectoryCapacity = 4999;

// A directory query into a buffer of `capacity` characters; "" when the call
// fails or the directory does not fit.
template <typename Query>
std::string QueryDirectory(Query query, UINT capacity) {
  std::vector<char> buffer(capacity);
  const UINT length = query(buffer.data(), capacity);
  // When the buffer is too small these calls return the size they need, not the count copied, so
  // using that length would read past the buffer.
  if (length == 0 || length >= capacity) return std::string();
  return std::string(buffer.data(), length);
}

}  // namespace

std::string Win32ProfileFiles::ReadString(std::string_view section, std::string_view key, std::string_view path,
                                          std::size_t capacity) {
  // With a capacity of 0, capacity - 1 below would wrap to a huge length.
  if (capacity == 0) return std::string();
  std::vector<char> buffer(capacity);
  const DWORD length = GetPrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(), "",
                                                buffer.data(), static_cast<DWORD>(capacity), std::string(path).c_str());
  // The length excludes the ending zero: a capacity of 256 gives at most 255 characters.
  return std::string(buffer.data(), length < capacity ? length : capacity - 1);
}

WindowsStatus Win32ProfileFiles::WriteString(std::string_view section, std::string_view key, std::string_view text,
                                             std::string_view file) {
  if (WritePrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(), std::string(text).c_str(),
                                 std::string(file).c_str())) {
    return kWindowsSuccess;
  }
  // A failure that leaves no code still must not read as success.
  const WindowsStatus status = LastWindowsStatus();
  return status.ok() ? WindowsStatus(ERROR_WRITE_FAULT) : status;
}

std::string Win32SystemInfo::WindowsDirectory() {
  return QueryDirectory(GetWindowsDirectoryA, kWindowsDirectoryCapacity);
}

std::string Win32SystemInfo::SystemDirectory() { return QueryDirectory(GetSystemDirectoryA, kSystemDirectoryCapacity); }

std::string Win32SystemInfo::SystemWow64Directory() {
  return QueryDirectory(GetSystemWow64DirectoryA, kSystemDirectoryCapacity);
}

bool Win32SystemInfo::RunningUnderWow64() {
#ifdef _WIN64
  return true;
#else
  BOOL wow64 = FALSE;
  // A failed probe counts as not running under WOW64.
  return IsWow64Process(GetCurrentProcess(), &wow64) != FALSE && wow64 != FALSE;
#endif
}

}  // namespace vorn
