// Libraries of Windows come from the system folder, never from the program's
// own: a library that exists only beside this test stands in for one planted
// there.

#include "base/system_libraries_win32.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/support/windows_status_printer.h"

namespace vorn::testing {
namespace {

// Beside the test executable only (the build puts it there).
constexpr wchar_t kBesideOnly[] = L"pe_sample_x86_64.dll";

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(::towlower(c));
  return text;
}

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder, length);
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

TEST(SystemLibrary, LoadsVersionDllFromTheSystemFolder) {
  const SystemLibrary library = SystemLibrary::Load(L"version.dll");
  ASSERT_TRUE(library.Loaded()) << library.Error().code();
  EXPECT_EQ(library.Error(), kWindowsSuccess);
  EXPECT_EQ(Lower(FolderOf(library.FileName())), Lower(SystemFolder()));
  EXPECT_NE(library.Find<FARPROC>("GetFileVersionInfoSizeA"), nullptr);
  EXPECT_EQ(library.Find<FARPROC>("NoSuchFunction"), nullptr);
}

TEST(SystemLibrary, DoesNotTakeALibraryFromTheProgramsFolder) {
  const SystemLibrary library = SystemLibrary::Load(kBesideOnly);
  EXPECT_FALSE(library.Loaded());
  EXPECT_EQ(library.Error(), WindowsStatus(ERROR_MOD_NOT_FOUND));
  EXPECT_TRUE(library.FileName().empty());
  EXPECT_EQ(library.Find<FARPROC>("vorn_version_test_stub"), nullptr);

  // The default search finds it beside the program: the stand-in is real.
  // (Afterwards: a library already loaded is found by its name alone.)
  const UniqueHandle<ModuleTraits> byDefault(::LoadLibraryW(kBesideOnly));
  EXPECT_TRUE(byDefault.IsValid()) << ::GetLastError();
}

// Changes the whole process's search, so it runs last.
TEST(SystemLibrary, AfterTheRestrictionABareNameIsSoughtInTheSystemFolderOnly) {
  ASSERT_TRUE(RestrictDllSearchToSystem32());
  const UniqueHandle<ModuleTraits> beside(::LoadLibraryW(kBesideOnly));
  EXPECT_FALSE(beside.IsValid());
  const UniqueHandle<ModuleTraits> system(::LoadLibraryW(L"version.dll"));
  EXPECT_TRUE(system.IsValid()) << ::GetLastError();
}

}  // namespace
}  // namespace vorn::testing
