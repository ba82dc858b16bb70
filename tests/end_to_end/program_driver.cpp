/*
 * Starts the program under test as a separate process and operates it from outside through window
 * messages, with helpers that prepare and read back the registry and settings files it works on. A
 * Program object owns the process; its process id ties the window searches to that one instance.
 * Tests wait for a window, act on its controls by number, then wait for the process to end before
 * reading what it stored. Registry helpers take the view as an argument, so a test can treat the
 * 32-bit and 64-bit copies of a key separately. Stored values are kept as a type with raw bytes
 * and compared exactly.
 */
#include "tests/end_to_end/program_driver.h"

#include <algorithm>
#include <cstdlib>

#include "tests/support/everyones_access_win32.h"
#include "tests/support/message_boxes_win32.h"
#include "tests/support/wine_paths_win32.h"

namespace vorn::testing {

std::string ProgramPath() {
  // The build gives a Unix path; Wine reaches the Unix root as drive Z:. The
  // test command names the shipping 32-bit build here to run the same tests on it.
  const std::string chosen = Environment("VORN_PROGRAM_UNDER_TEST");
  // With no path chosen, the one compiled in by the build is used.
  return WinePath(!chosen.empty() ? chosen : VORN_PROGRAM_UNIX_PATH);
}

Program::Program(const std::string& arguments) {
  // The quotes keep a path with blanks together as the first argument.
  std::string commandLine = "\"" + ProgramPath() + "\"" + (arguments.empty() ? "" : " " + arguments);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // A failed start is not reported here. The process handle stays invalid, and Wait then returns
  // nothing.
  if (::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    process_ = OwnedProcess(info);
    // Kept beside the handle because windows are matched by the id of the process that owns them.
    id_ = info.dwProcessId;
  }
}

// A test that stops early can leave a dialog open. The program gets 5 seconds to end by itself,
// then is terminated with code 99 and given up to 5 more, so that it does not linger into the next
// test.
Program::~Program() {
  if (!process_.process.IsValid()) return;
  if (!Wait(5000)) {
    ::TerminateProcess(process_.process.Get(), 99);
    ::WaitForSingleObject(process_.process.Get(), 5000);
  }
}

// True only for a 32-bit process on 64-bit Windows; false also when the program never started or
// the query fails.
bool Program::RunsUnderWow64() const {
  BOOL wow64 = FALSE;
  return process_.process.IsValid() && ::IsWow64Process(process_.process.Get(), &wow64) && wow64;
}

// Returns nothing when the program never started, is still running after the time given, or cannot
// be waited for. An exit code of 0 is still a filled optional, so testing the result for truth
// asks whether the program ended, not whether it succeeded.
std::optional<DWORD> Program::Wait(DWORD milliseconds) {
  if (!process_.process.IsValid() || ::WaitForSingleObject(process_.process.Get(), milliseconds) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process_.process.Get(), &code);
  return code;
}

namespace {

struct WindowSearch {
  DWORD processId;
  const char* caption;
  HWND found;
};

// Called by EnumWindows for each top-level window; returning FALSE ends the enumeration at the
// first match.
BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  char className[64] = {};
  ::GetClassNameA(window, className, sizeof className);
  char text[256] = {};
  ::GetWindowTextA(window, text, sizeof text);
  // #32770 is the window class of Windows dialogs. Visibility is required because a dialog exists
  // for a moment before it is shown, and the caption has to match in full.
  if (owner == search.processId && std::string(className) == "#32770" && ::IsWindowVisible(window) &&
      std::string(text) == search.caption) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND Program::WaitForWindow(const char* caption, DWORD milliseconds) const {
  // Looks every 50 ms, with the limit included: 100 gives looks at 0, 50 and 100, and 0 still
  // gives one.
  for (DWORD waited = 0; waited <= milliseconds; waited += 50) {
    WindowSearch search{id_, caption, nullptr};
    ::EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    ::Sleep(50);
  }
  return nullptr;
}

HWND Program::WaitForMessageBox(HWND owner, DWORD milliseconds) const {
  return WaitForMessageBoxOf(id_, owner, milliseconds);
}

std::string SystemText(DWORD code) {
  char text[512] = {};
  // IGNORE_INSERTS leaves placeholders such as %1 as they are, since no arguments are supplied.
  // System messages end in a line break, which is trimmed below; an unknown code gives an empty
  // string.
  DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                  sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ')) --length;
  return std::string(text, length);
}

// Returns nothing if the program does not end in time; the destructor then terminates it. The exit
// code is left to the caller to judge.
std::optional<DWORD> RunToEnd(const std::string& arguments) {
  Program program(arguments);
  return program.Wait(kProgramEndWait);
}

// Sent, so it returns only after the program has handled the click. A button that opens a modal
// window would block the caller until that window closes; PostClick is for those.
void Click(HWND dialog, int controlId) { ::SendMessageA(::GetDlgItem(dialog, controlId), BM_CLICK, 0, 0); }

// Queues the notification a button would send its parent and returns at once. The button itself is
// bypassed, so this takes effect even if it is disabled.
void PostClick(HWND dialog, int controlId) {
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(controlId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, controlId)));
}

std::string ControlText(HWND dialog, int controlId) {
  HWND control = ::GetDlgItem(dialog, controlId);
  const int length = static_cast<int>(::SendMessageA(control, WM_GETTEXTLENGTH, 0, 0));
  // One extra character for the terminating null, which WM_GETTEXT counts in the buffer size but
  // not in its result: "VORN" needs 5 and returns 4.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int copied =
      static_cast<int>(::SendMessageA(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  // The reported length may exceed the real one, so the number of characters actually copied
  // decides.
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

bool IsChecked(HWND dialog, int controlId) {
  return ::SendMessageA(::GetDlgItem(dialog, controlId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool IsEnabled(HWND dialog, int controlId) { return ::IsWindowEnabled(::GetDlgItem(dialog, controlId)) != FALSE; }

// GoogleTest finds this overload through the argument's namespace and uses it to show values in
// failed comparisons.
void PrintTo(const Stored& value, std::ostream* out) {
  if (value.type == REG_DWORD && value.data.size() == 4) {
    *out << "REG_DWORD " << (value.data[0] | value.data[1] << 8 | value.data[2] << 16 | value.data[3] << 24);
    return;
  }
  *out << "type " << value.type << " \"";
  for (const std::uint8_t byte : value.data) {
    // Printable ASCII is shown as it is and other bytes in hex, so the terminating null of a
    // string appears as \x0.
    if (byte >= 0x20 && byte < 0x7F) {
      *out << static_cast<char>(byte);
    } else {
      *out << "\\x" << std::hex << static_cast<int>(byte) << std::dec;
    }
  }
  *out << '"';
}

Stored Text(const std::string& text) {
  Stored value{REG_SZ, std::vector<std::uint8_t>(text.begin(), text.end())};
  // The terminating null is part of the stored data: "10" becomes three bytes, and an empty text
  // one zero byte, which differs from a value with no data.
  value.data.push_back(0);
  return value;
}

// Lowest byte first, as Windows stores a REG_DWORD: 7000 is 0x1B58 and becomes 58 1B 00 00.
Stored Number(std::uint32_t v) {
  return {REG_DWORD,
          {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
           static_cast<std::uint8_t>(v >> 24)}};
}

namespace {

// Readers ask only for read rights, so that they also see a key whose writes
// are denied. No key when it cannot be opened so.
UniqueRegistryKey OpenKey(REGSAM view, const std::string& path, REGSAM access = KEY_ALL_ACCESS) {
  UniqueRegistryKey key;
  // A failed open hands out no key: whatever was left in its place is not closed.
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, access | view, key.Put()) != ERROR_SUCCESS) key.Release();
  return key;
}

}  // namespace

// A key that cannot be opened gives nothing, while an open key without values gives an empty map.
std::optional<KeyValues> ReadKey(REGSAM view, const std::string& path) {
  const UniqueRegistryKey key = OpenKey(view, path, KEY_READ);
  if (!key.IsValid()) return std::nullopt;
  KeyValues values;
  for (DWORD index = 0;; ++index) {
    char name[16384];
    // Both lengths go in as buffer sizes and come back as the sizes used, so they are set anew for
    // each value.
    DWORD nameLength = sizeof name;
    DWORD type = 0;
    std::vector<std::uint8_t> data(65536);
    DWORD size = static_cast<DWORD>(data.size());
    if (::RegEnumValueA(key.Get(), index, name, &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
      break;
    data.resize(size);
    values[std::string(name, nameLength)] = Stored{type, data};
  }
  return values;
}

std::vector<std::string> SubKeys(REGSAM view, const std::string& path) {
  const UniqueRegistryKey key = OpenKey(view, path, KEY_READ);
  std::vector<std::string> names;
  if (!key.IsValid()) return names;
  char name[512];
  for (DWORD index = 0; ::RegEnumKeyA(key.Get(), index, name, sizeof name) == ERROR_SUCCESS; ++index) {
    names.emplace_back(name);
  }
  return names;
}

// Asks for full access, so a key that is present but denies any of those rights also counts as
// absent.
bool KeyExists(REGSAM view, const std::string& path) { return OpenKey(view, path).IsValid(); }

// Creates the key if it is missing and merges into it: values not named in the map stay. Failures
// are not reported.
void WriteKey(REGSAM view, const std::string& path, const KeyValues& values) {
  UniqueRegistryKey key;
  if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | view,
                        nullptr, key.Put(), nullptr) != ERROR_SUCCESS) {
    key.Release();  // a failed create hands out no key
    return;
  }
  for (const auto& [name, value] : values) {
    ::RegSetValueExA(key.Get(), name.c_str(), 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
  }
}

void DeleteTree(REGSAM view, const std::string& path) {
  // Windows refuses to delete a key that still has subkeys, so the children go first. SubKeys
  // returns a finished list, so deleting does not shift an enumeration in progress.
  for (const std::string& child : SubKeys(view, path)) DeleteTree(view, path + "\\" + child);
  ::RegDeleteKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), view, 0);
}

// The key is opened with full rights before access is denied; false means that it could not be
// opened or changed.
bool MakeUnopenable(REGSAM view, const std::string& path) {
  const UniqueRegistryKey key = OpenKey(view, path);
  return key.IsValid() && DenyEveryoneAccess(key.Get());
}

bool MakeReadOnly(REGSAM view, const std::string& path) {
  const UniqueRegistryKey key = OpenKey(view, path);
  return key.IsValid() && DenyEveryoneWrite(key.Get());
}

namespace {

// Each name is expected in both system folders, which makes eight files to copy and remove.
constexpr const char* kDriverLibraries[] = {"j2534VORN32.dll", "j2534VORN050032.dll", "j2534VORN64.dll",
                                            "j2534VORN050064.dll"};
// The build's folders are named after the system directories they go to,
// which this 64-bit test process sees as they are.
constexpr const char* kSystemFolders[] = {"system32", "syswow64"};

std::string BuiltLibrary(const char* folder, const char* name) {
  std::string path = "Z:" VORN_DRIVER_LIBRARIES_UNIX_DIR "/" + std::string(folder) + "/" + name;
  // The build path uses forward slashes, turned here into the Windows form.
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace

bool InstallDriverLibraries() {
  bool copied = true;
  for (const char* folder : kSystemFolders) {
    for (const char* name : kDriverLibraries) {
      const std::string destination = WindowsFile(folder) + "\\" + name;
      // The copy stands before "&& copied", so the remaining files are still tried after one
      // fails. FALSE lets it overwrite an existing file.
      copied = ::CopyFileA(BuiltLibrary(folder, name).c_str(), destination.c_str(), FALSE) != FALSE && copied;
    }
  }
  return copied;
}

// Deletion results are ignored, so this also works when only some of the files are there.
void RemoveDriverLibraries() {
  for (const char* folder : kSystemFolders) {
    for (const char* name : kDriverLibraries) ::DeleteFileA((WindowsFile(folder) + "\\" + name).c_str());
  }
}

std::string WindowsFile(const char* name) {
  char directory[MAX_PATH] = {};
  ::GetWindowsDirectoryA(directory, MAX_PATH);
  return std::string(directory) + "\\" + name;
}

std::optional<std::string> IniValue(const std::string& path, const char* section, const char* key) {
  // The default text stands for "no such entry" and lets an entry that is present but empty come
  // back as an empty string. The escape ends before the "m", which is not a hex digit.
  char text[4096] = {};
  ::GetPrivateProfileStringA(section, key, "\x01missing", text, sizeof text, path.c_str());
  if (std::string(text) == "\x01missing") return std::nullopt;
  return std::string(text);
}

}  // namespace vorn::testing
