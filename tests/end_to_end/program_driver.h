#pragma once
// Runs VORNConfig.exe as the installer or a user would, and looks at what it
// leaves in the registry and in ZIVORN.ini, from a separate test process.

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/kernel_handle_win32.h"

namespace vorn::testing {

// Upper bounds for a program to show its dialog and to end. Generous: the
// shipping 32-bit build runs under an emulator here and takes seconds to start.
inline constexpr DWORD kProgramWindowWait = 30000;
inline constexpr DWORD kProgramEndWait = 60000;

// The program under test (its Wine path): the build's own VORNConfig.exe, or
// the one the environment variable VORN_PROGRAM_UNDER_TEST names by its Unix path.
std::string ProgramPath();

// A started VORNConfig.exe; the destructor waits for it, killing it when it
// has not ended within a few seconds (so a failed test leaves no dialog behind).
class Program {
 public:
  explicit Program(const std::string& arguments);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  DWORD Id() const { return id_; }
  // Whether it runs as a 32-bit program on 64-bit Windows.
  bool RunsUnderWow64() const;
  // Waits for the process to end; its exit code, or no value when it is still running.
  std::optional<DWORD> Wait(DWORD milliseconds);
  // The main dialog, once the program shows it (looked up by class and caption).
  HWND WaitForWindow(const char* caption, DWORD milliseconds = kProgramWindowWait) const;
  // A message box the program shows over `owner`, once it shows one.
  HWND WaitForMessageBox(HWND owner, DWORD milliseconds = kProgramWindowWait) const;

 private:
  OwnedProcess process_;
  DWORD id_ = 0;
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
// For test failure messages: the type, then the text or number it holds.
void PrintTo(const Stored& value, std::ostream* out);
using KeyValues = std::map<std::string, Stored>;
Stored Text(const std::string& text);
Stored Number(std::uint32_t value);

// view: KEY_WOW64_32KEY or KEY_WOW64_64KEY. No value when the key is missing.
std::optional<KeyValues> ReadKey(REGSAM view, const std::string& path);
std::vector<std::string> SubKeys(REGSAM view, const std::string& path);
bool KeyExists(REGSAM view, const std::string& path);
void WriteKey(REGSAM view, const std::string& path, const KeyValues& values);
void DeleteTree(REGSAM view, const std::string& path);
// Denies everyone every access to an existing key, as a broken installation
// or a policy may; it can still be deleted. The deny lasts while the
// wineserver runs. False when the key could not be changed.
bool MakeUnopenable(REGSAM view, const std::string& path);
// Denies everyone the write rights on an existing key, as HKEY_LOCAL_MACHINE
// is to a standard user: it still opens for reading. False when it could not.
bool MakeReadOnly(REGSAM view, const std::string& path);

// The stand-in driver libraries (each of the four names built for 64-bit
// Windows with product version "<api>.64", for 32-bit with "<api>.32", e.g.
// "4.4.64") copied into System32 and SysWOW64; and their removal.
bool InstallDriverLibraries();
void RemoveDriverLibraries();

// Windows' own text for a code, without its line break, as the program shows it.
std::string SystemText(DWORD code);

// C:\windows\ZIVORN.ini and the driver settings files.
std::string WindowsFile(const char* name);
std::optional<std::string> IniValue(const std::string& path, const char* section, const char* key);

}  // namespace vorn::testing
