#pragma once
// In-memory profile files and system information: the test doubles of the
// Win32 bindings.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/settings_files.h"

namespace vorn::testing {

// Directories and the WOW64 answer as a test sets them; counts the probes.
class MemorySystemInfo final : public SystemInfo {
 public:
  std::string windowsDirectory = "C:\\windows";
  std::string systemDirectory = "C:\\windows\\system32";
  std::string systemWow64Directory = "C:\\windows\\syswow64";
  bool wow64 = false;

  std::string WindowsDirectory() override { return windowsDirectory; }
  std::string SystemDirectory() override { return systemDirectory; }
  std::string SystemWow64Directory() override { return systemWow64Directory; }
  bool RunningUnderWow64() override {
    ++wow64Probes_;
    return wow64;
  }
  int Wow64Probes() const { return wow64Probes_; }

 private:
  int wow64Probes_ = 0;
};

// INI files held in memory, keyed by full path; file, section and key names
// compare without regard to letter case, as the profile functions do. A bare
// file name means the file in the Windows directory of `system`.
class MemoryProfileFiles final : public ProfileFiles {
 public:
  using Section = std::vector<std::pair<std::string, std::string>>;  // key, text in file order

  explicit MemoryProfileFiles(SystemInfo& system) : system_(system) {}

  std::string ReadString(std::string_view section, std::string_view key, std::string_view path,
                         std::size_t capacity) override;
  WindowsStatus WriteString(std::string_view section, std::string_view key, std::string_view text,
                            std::string_view file) override;

  // Test helpers; `file` resolves as in the profile functions.
  void Seed(std::string_view file, std::string_view section, std::string_view key, std::string_view text);
  bool FileExists(std::string_view file) const;
  std::optional<std::string> Get(std::string_view file, std::string_view section, std::string_view key) const;
  // Section names in file order, and one section's keys and texts.
  std::vector<std::string> Sections(std::string_view file) const;
  std::optional<Section> GetSection(std::string_view file, std::string_view section) const;
  // Every WriteString call: resolved path, section, key, text.
  struct Write {
    std::string path, section, key, text;
  };
  const std::vector<Write>& Writes() const { return writes_; }

 private:
  using File = std::vector<std::pair<std::string, Section>>;  // section name, keys in file order

  std::string Resolve(std::string_view file) const;
  const File* FindFile(std::string_view file) const;

  SystemInfo& system_;
  std::map<std::string, File> files_;  // by upper-cased full path
  std::vector<Write> writes_;
};

}  // namespace vorn::testing
