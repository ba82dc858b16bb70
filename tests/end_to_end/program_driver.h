#pragma once
// Runs VORNConfig.exe as the installer or a user would, and looks at what it
// leaves in the registry and in ZIVORN.ini, from a separate test process.

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorn::e2e {

// The program under test (its Wine path, from the build).
std::string ProgramPath();

// A started VORNConfig.exe; the destructor waits for it, killing it when it
// has not ended within a few seconds (so a failed test leaves no dialog behind).
class Program {
 public:
  explicit Program(const std::string& arguments);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  DWORD Id() const { return info_.dwProcessId; }
  // Waits for the process to end; its exit code, or no value when it is still running.
  std::optional<DWORD> Wait(DWORD milliseconds);
  // The main dialog, once the program shows it (looked up by class and caption).
  HWND WaitForWindow(const char* caption, DWORD milliseconds = 10000) const;

 private:
  PROCESS_INFORMATION info_{};
};

// Runs the program to its end; its exit code (or no value when it did not end).
std::optional<DWORD> RunToEnd(const std::string& arguments);

// Button clicks and control reads through window messages. Click waits for
// the handler; PostClick does not, for handlers that open a modal window.
void Click(HWND dialog, int controlId);
void PostClick(HWND dialog, int controlId);
std::string ControlText(HWND dialog, int controlId);
bool IsChecked(HWND dialog, int controlId);
bool IsEnabled(HWND dialog, int controlId);

// A registry value as stored: type and bytes.
struct Stored {
  DWORD type;
  std::vector<std::uint8_t> data;
  bool operator==(const Stored& o) const { return type == o.type && data == o.data; }
};
using KeyValues = std::map<std::string, Stored>;
Stored Text(const std::string& text);
Stored Number(std::uint32_t value);

// view: KEY_WOW64_32KEY or KEY_WOW64_64KEY. No value when the key is missing.
std::optional<KeyValues> ReadKey(REGSAM view, const std::string& path);
std::vector<std::string> SubKeys(REGSAM view, const std::string& path);
bool KeyExists(REGSAM view, const std::string& path);
void WriteKey(REGSAM view, const std::string& path, const KeyValues& values);
void DeleteTree(REGSAM view, const std::string& path);

// C:\windows\ZIVORN.ini and the driver settings files.
std::string WindowsFile(const char* name);
std::optional<std::string> IniValue(const std::string& path, const char* section, const char* key);

}  // namespace vorn::e2e
