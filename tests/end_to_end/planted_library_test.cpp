// A VERSION.dll planted beside vornctl.exe, as someone might beside a copy of
// the signed program in a downloads folder, with Wine's own version.dll
// switched to "native first" for the program (as WINEDLLOVERRIDES=version=n,b
// does; a child started from here takes its overrides from the registry, not
// from this process's environment), so that the loader searches as Windows' does.
// A program that imports VERSION.dll by name takes the plant; vornctl.exe,
// which loads it from System32 alone, must not.

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/pe_machine.h"
#include "tests/end_to_end/captured_run.h"
#include "tests/end_to_end/ctl_driver.h"
#include "tests/support/wine_paths_win32.h"

namespace vorn::testing {
namespace {

constexpr char kMarker[] = "planted-version-dll-was-loaded";

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

PeMachine MachineOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> start(kPeMachineReadSize);
  file.read(reinterpret_cast<char*>(start.data()), static_cast<std::streamsize>(start.size()));
  return ReadPeMachine(start.data(), static_cast<std::size_t>(file.gcount())).machine;
}

// A folder in the temporary directory holding the plant and the program under
// test; the program runs with it as its current directory and with the
// override in its environment.
class PlantedFolder {
 public:
  explicit PlantedFolder(PeMachine machine) {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "vorn-planted-" + (machine == PeMachine::I386 ? "x86" : "x64") + "\\";
    ::CreateDirectoryA(folder_.c_str(), nullptr);
    plants_ = WinePath(VORN_PLANTED_LIBRARY_UNIX_DIR) + (machine == PeMachine::I386 ? "\\x86\\" : "\\x64\\");
    Copy(plants_ + "VERSION.dll", "VERSION.dll");
    ::DeleteFileA(Marker().c_str());
  }
  ~PlantedFolder() {
    for (const std::string& name : copied_) ::DeleteFileA((folder_ + name).c_str());
    ::DeleteFileA(Marker().c_str());
    ::RemoveDirectoryA(folder_.c_str());
  }
  PlantedFolder(const PlantedFolder&) = delete;
  PlantedFolder& operator=(const PlantedFolder&) = delete;

  void Copy(const std::string& from, const std::string& name) {
    ASSERT_TRUE(::CopyFileA(from.c_str(), (folder_ + name).c_str(), FALSE)) << from << ": " << ::GetLastError();
    copied_.push_back(name);
  }
  std::string Plants() const { return plants_; }
  std::string Marker() const { return folder_ + kMarker; }

  // Runs the copy `name` from the folder, in it, with Wine's version.dll native first.
  CapturedRun Run(const std::string& name, const std::string& arguments) {
    const std::string overrides = "Software\\Wine\\AppDefaults\\" + name + "\\DllOverrides";
    HKEY key = nullptr;
    EXPECT_EQ(
        ::RegCreateKeyExA(HKEY_CURRENT_USER, overrides.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const char nativeFirst[] = "native,builtin";
    EXPECT_EQ(
        ::RegSetValueExA(key, "version", 0, REG_SZ, reinterpret_cast<const BYTE*>(nativeFirst), sizeof nativeFirst),
        ERROR_SUCCESS);
    ::RegCloseKey(key);
    char previous[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, previous);
    ::SetCurrentDirectoryA(folder_.c_str());
    CapturedRun run = RunCaptured(folder_ + name, arguments, 60000);
    ::SetCurrentDirectoryA(previous);
    ::RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\Wine\\AppDefaults\\" + name).c_str());
    return run;
  }

 private:
  std::string folder_;
  std::string plants_;
  std::vector<std::string> copied_;
};

TEST(PlantedLibrary, AProgramImportingVersionDllTakesThePlantButVornctlDoesNot) {
  const PeMachine machine = MachineOf(CtlPath());
  ASSERT_TRUE(machine == PeMachine::I386 || machine == PeMachine::X64) << CtlPath();
  PlantedFolder folder(machine);

  // The trap works: an importer by name, of the same bitness, loads the plant.
  folder.Copy(folder.Plants() + "version_importer.exe", "version_importer.exe");
  const CapturedRun importer = folder.Run("version_importer.exe", "");
  ASSERT_TRUE(importer.exitCode.has_value());
  ASSERT_TRUE(Exists(folder.Marker())) << "the plant was not taken even by a program that imports it by name";
  ASSERT_TRUE(::DeleteFileA(folder.Marker().c_str()));

  // vornctl.exe status: start-up, the version reader's load, the registry.
  folder.Copy(CtlPath(), "vornctl.exe");
  const CapturedRun status = folder.Run("vornctl.exe", "status");
  ASSERT_TRUE(status.exitCode.has_value()) << status.err;
  EXPECT_LE(*status.exitCode, 1u) << status.err;
  EXPECT_NE(status.out.find("Findings:"), std::string::npos) << status.out << status.err;
  EXPECT_FALSE(Exists(folder.Marker())) << "vornctl.exe loaded the VERSION.dll beside it";
}

}  // namespace
}  // namespace vorn::testing
