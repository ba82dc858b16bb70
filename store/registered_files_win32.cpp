/*
 * Answers whether a file exists and what its first bytes are, with a NativeFileSystemScope around
 * the Win32 calls that is told whether the view is Native64.
 */
#include "store/registered_files_win32.h"

#include <windows.h>

#include "base/kernel_handle_win32.h"
#include "base/native_file_system_win32.h"

namespace vorn {

bool Win32RegisteredFiles::Exists(const std::string& path, RegView view) {
  const NativeFileSystemScope nativeFiles(view == RegView::Native64);
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  // A directory at the path counts as absent.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::uint8_t> Win32RegisteredFiles::ReadStart(const std::string& path, RegView view, std::size_t size) {
  const NativeFileSystemScope nativeFiles(view == RegView::Native64);
  const UniqueFileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return {};
  std::vector<std::uint8_t> bytes(size);
  DWORD read = 0;
  // A 10-byte file read with size 64 gives 10 bytes; a failed open or read gives an empty vector,
  // as an empty file does.
  if (!::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(size), &read, nullptr)) return {};
  // Only what was read is the file's.
  bytes.resize(read);
  return bytes;
}

}  // namespace vorn
