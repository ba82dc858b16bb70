#include "tests/end_to_end/program_driver.h"

#include <algorithm>

namespace vorn::e2e {

std::string ProgramPath() {
  // The build gives a Unix path; Wine reaches the Unix root as drive Z:.
  std::string path = "Z:" VORN_PROGRAM_UNIX_PATH;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

Program::Program(const std::string& arguments) {
  std::string commandLine = "\"" + ProgramPath() + "\"" + (arguments.empty() ? "" : " " + arguments);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info_)) {
    info_ = {};
  }
}

Program::~Program() {
  if (!info_.hProcess) return;
  if (!Wait(5000)) {
    ::TerminateProcess(info_.hProcess, 99);
    ::WaitForSingleObject(info_.hProcess, 5000);
  }
  ::CloseHandle(info_.hThread);
  ::CloseHandle(info_.hProcess);
}

std::optional<DWORD> Program::Wait(DWORD milliseconds) {
  if (!info_.hProcess || ::WaitForSingleObject(info_.hProcess, milliseconds) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

namespace {

struct WindowSearch {
  DWORD processId;
  const char* caption;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  char className[64] = {};
  ::GetClassNameA(window, className, sizeof className);
  char text[256] = {};
  ::GetWindowTextA(window, text, sizeof text);
  if (owner == search.processId && std::string(className) == "#32770" && ::IsWindowVisible(window) &&
      std::string(text) == search.caption) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND Program::WaitForWindow(const char* caption, DWORD milliseconds) const {
  for (DWORD waited = 0; waited <= milliseconds; waited += 50) {
    WindowSearch search{info_.dwProcessId, caption, nullptr};
    ::EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    ::Sleep(50);
  }
  return nullptr;
}

std::optional<DWORD> RunToEnd(const std::string& arguments) {
  Program program(arguments);
  return program.Wait(20000);
}

void Click(HWND dialog, int controlId) {
  ::SendMessageA(::GetDlgItem(dialog, controlId), BM_CLICK, 0, 0);
}

void PostClick(HWND dialog, int controlId) {
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(controlId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, controlId)));
}

std::string ControlText(HWND dialog, int controlId) {
  HWND control = ::GetDlgItem(dialog, controlId);
  const int length = static_cast<int>(::SendMessageA(control, WM_GETTEXTLENGTH, 0, 0));
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int copied = static_cast<int>(
      ::SendMessageA(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

bool IsChecked(HWND dialog, int controlId) {
  return ::SendMessageA(::GetDlgItem(dialog, controlId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool IsEnabled(HWND dialog, int controlId) {
  return ::IsWindowEnabled(::GetDlgItem(dialog, controlId)) != FALSE;
}

Stored Text(const std::string& text) {
  Stored value{REG_SZ, std::vector<std::uint8_t>(text.begin(), text.end())};
  value.data.push_back(0);
  return value;
}

Stored Number(std::uint32_t v) {
  return {REG_DWORD,
          {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
           static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)}};
}

namespace {

class Key {
 public:
  Key(REGSAM view, const std::string& path) {
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS | view, &key_) != ERROR_SUCCESS)
      key_ = nullptr;
  }
  ~Key() {
    if (key_) ::RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

std::optional<KeyValues> ReadKey(REGSAM view, const std::string& path) {
  Key key(view, path);
  if (!key.get()) return std::nullopt;
  KeyValues values;
  for (DWORD index = 0;; ++index) {
    char name[16384];
    DWORD nameLength = sizeof name;
    DWORD type = 0;
    std::vector<std::uint8_t> data(65536);
    DWORD size = static_cast<DWORD>(data.size());
    if (::RegEnumValueA(key.get(), index, name, &nameLength, nullptr, &type, data.data(), &size) !=
        ERROR_SUCCESS)
      break;
    data.resize(size);
    values[std::string(name, nameLength)] = Stored{type, data};
  }
  return values;
}

std::vector<std::string> SubKeys(REGSAM view, const std::string& path) {
  Key key(view, path);
  std::vector<std::string> names;
  if (!key.get()) return names;
  char name[512];
  for (DWORD index = 0; ::RegEnumKeyA(key.get(), index, name, sizeof name) == ERROR_SUCCESS; ++index) {
    names.emplace_back(name);
  }
  return names;
}

bool KeyExists(REGSAM view, const std::string& path) { return Key(view, path).get() != nullptr; }

void WriteKey(REGSAM view, const std::string& path, const KeyValues& values) {
  HKEY key = nullptr;
  if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS | view, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  for (const auto& [name, value] : values) {
    ::RegSetValueExA(key, name.c_str(), 0, value.type, value.data.data(),
                     static_cast<DWORD>(value.data.size()));
  }
  ::RegCloseKey(key);
}

void DeleteTree(REGSAM view, const std::string& path) {
  for (const std::string& child : SubKeys(view, path)) DeleteTree(view, path + "\\" + child);
  ::RegDeleteKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), view, 0);
}

std::string WindowsFile(const char* name) {
  char directory[MAX_PATH] = {};
  ::GetWindowsDirectoryA(directory, MAX_PATH);
  return std::string(directory) + "\\" + name;
}

std::optional<std::string> IniValue(const std::string& path, const char* section, const char* key) {
  char text[4096] = {};
  ::GetPrivateProfileStringA(section, key, "\x01missing", text, sizeof text, path.c_str());
  if (std::string(text) == "\x01missing") return std::nullopt;
  return std::string(text);
}

}  // namespace vorn::e2e
