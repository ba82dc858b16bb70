#pragma once
// Each test starts from a machine without registrations and settings files,
// and leaves none behind.

#include <gtest/gtest.h>

#include <string>

#include "tests/end_to_end/program_driver.h"
#include "tests/support/device_constants.h"

namespace vorn::testing {

inline constexpr REGSAM kView32 = KEY_WOW64_32KEY;
inline constexpr REGSAM kView64 = KEY_WOW64_64KEY;

// Removes every registration and settings file the program may have written.
inline void CleanMachine() {
  for (REGSAM view : {kView32, kView64}) {
    DeleteTree(view, kParent0404);
    DeleteTree(view, kParent0500);
  }
  for (const char* file : {"ZIVORN.ini", "j2534VORN32.INI", "j2534VORN64.INI"}) {
    ::DeleteFileA(WindowsFile(file).c_str());
  }
  RemoveDriverLibraries();
}

// In the main dialog: the logging configuration set to Error only with
// append, and OK (the logging switch must be on).
inline void ChooseErrorOnlyAppended(Program& program, HWND dialog) {
  constexpr int kLogConfiguration = 1013;
  ASSERT_TRUE(IsEnabled(dialog, kLogConfiguration));
  PostClick(dialog, kLogConfiguration);
  HWND logging = program.WaitForWindow("Logging Configuration");
  ASSERT_NE(logging, nullptr);
  for (int box : {1013, 1014, 1015}) {
    if (IsChecked(logging, box)) Click(logging, box);
  }
  Click(logging, 1013);  // Error
  Click(logging, 1016);  // Append Logs
  Click(logging, IDOK);
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { CleanMachine(); }
  void TearDown() override { CleanMachine(); }

  static void Clean() { CleanMachine(); }

  static void WriteInstallationDirectory(const char* file, const char* directory) {
    ::WritePrivateProfileStringA("DefaultDirectory", "PresentPath", directory, WindowsFile(file).c_str());
  }
};

}  // namespace vorn::testing
