// The registered-file checks on Wine's real files.

#include "store/registered_files_win32.h"

#include <gtest/gtest.h>

#include "base/kernel_handle_win32.h"

#include "tests/store/test_support_win32.h"

namespace vorn::testing {
namespace {

TEST(Win32RegisteredFiles, TellsFilesFromFoldersAndReadsNoMoreThanTheFileHolds) {
  Win32RegisteredFiles files;
  const std::string library = ExecutableDirectory() + "\\version_digit_led.dll";
  // Both views must give the same answers for files outside the system directory.
  for (const RegView view : {RegView::Own32, RegView::Native64}) {
    EXPECT_TRUE(files.Exists(library, view));
    EXPECT_FALSE(files.Exists(ExecutableDirectory(), view)) << "a folder is no file";
    EXPECT_FALSE(files.Exists(ExecutableDirectory() + "\\no_such_library.dll", view));

    // Asks for two bytes of a much larger file and expects exactly the "MZ" that opens a Windows
    // executable image.
    const std::vector<std::uint8_t> start = files.ReadStart(library, view, 2);
    EXPECT_EQ(start, (std::vector<std::uint8_t>{'M', 'Z'}));
    // A missing file gives an empty result, the same as a file that holds nothing.
    EXPECT_TRUE(files.ReadStart(ExecutableDirectory() + "\\no_such_library.dll", view, 64).empty());
  }
  // A file shorter than asked gives what it holds.
  const std::string small = ExecutableDirectory() + "\\registered_files_small.bin";
  {
    // The inner block closes the handle before the file is read back. It is opened with share mode
    // 0, so a second open would fail while it is still held.
    const UniqueFileHandle file(
        ::CreateFileA(small.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.IsValid());
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(file.Get(), "abc", 3, &written, nullptr));
  }
  // The request is for 4096 bytes and the file holds three, so the result must shrink to three and
  // carry no padding.
  EXPECT_EQ(files.ReadStart(small, RegView::Own32, 4096), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
  ::DeleteFileA(small.c_str());
}

}  // namespace
}  // namespace vorn::testing
