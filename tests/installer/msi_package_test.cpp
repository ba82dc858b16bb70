// The Windows Installer package under Wine's own msiexec, unattended (/qn):
// install (also with a device address), upgrade over an older version and
// replacement by one of the same version, failed installs and their rollback,
// uninstall. Each case starts from a machine without the product, its
// registrations and its settings files. The package (x86 or x64) and its test
// packages come from the environment (tests/installer/CMakeLists.txt).
#include <windows.h>

#include <msi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/kernel_handle_win32.h"
#include "installer/machine_state_text.h"
#include "tests/end_to_end/fresh_registration.h"
#include "tests/end_to_end/program_fixture.h"
#include "tests/support/wine_paths_win32.h"

namespace vorn::testing {
namespace {

constexpr char kProductName[] = "VORN Config Utility";
// An install through the emulated 32-bit route takes tens of seconds.
constexpr DWORD kInstallerWait = 240000;

std::string Package(const char* variable) { return WinePath(Environment(variable)); }

bool Is64BitPackage() { return Environment("VORN_PACKAGE_ARCH") == "x64"; }

std::string InstallationDirectory() {
  return Is64BitPackage() ? "C:\\Program Files\\Zandor Instruments\\VORN"
                          : "C:\\Program Files (x86)\\Zandor Instruments\\VORN";
}

// msiexec with `arguments` and a verbose log beside the package; its exit
// code. Wide, so that a folder outside the ANSI code page reaches it whole.
DWORD RunInstaller(const std::wstring& arguments, const std::string& log) {
  std::wstring commandLine =
      L"msiexec.exe " + arguments + L" /qn /l*v \"" + std::wstring(log.begin(), log.end()) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
    ADD_FAILURE() << "cannot start msiexec for " << log << " (Windows error " << ::GetLastError() << ")";
    return ~0u;
  }
  const OwnedProcess process(started);
  DWORD code = ~0u;
  if (::WaitForSingleObject(process.process.Get(), kInstallerWait) == WAIT_OBJECT_0) {
    ::GetExitCodeProcess(process.process.Get(), &code);
  } else {
    ADD_FAILURE() << "msiexec for " << log << " did not end";
    ::TerminateProcess(process.process.Get(), 99);
    ::WaitForSingleObject(process.process.Get(), 5000);
  }
  return code;
}

DWORD RunInstaller(const std::string& arguments, const std::string& log) {
  std::wstring wide(arguments.size(), L'\0');
  wide.resize(static_cast<std::size_t>(::MultiByteToWideChar(
      CP_ACP, 0, arguments.data(), static_cast<int>(arguments.size()), wide.data(), static_cast<int>(wide.size()))));
  return RunInstaller(wide, log);
}

std::string LogPath(const char* name) {
  return WinePath(Environment("VORN_PACKAGE_LOG_DIR") + "/" + name + "-" + Environment("VORN_PACKAGE_ARCH") + ".log");
}

// `properties`: public properties for the command line, e.g. "ADDRESS=10.0.0.1".
DWORD Install(const char* packageVariable, const char* logName, const std::string& properties = "") {
  return RunInstaller("/i \"" + Package(packageVariable) + "\"" + (properties.empty() ? "" : " " + properties),
                      LogPath(logName));
}

// The installed products of the package, by product code. Found by name, not
// by UpgradeCode: Wine's removal of an older version deletes the whole
// UpgradeCode registration, the newer version's entry with it, so after an
// upgrade MsiEnumRelatedProducts finds nothing there (Windows removes only the
// older product's entry).
std::vector<std::string> InstalledProducts() {
  std::vector<std::string> products;
  char product[39];
  for (DWORD index = 0; ::MsiEnumProductsA(index, product) == ERROR_SUCCESS; ++index) {
    char name[128] = "";
    DWORD length = sizeof name;
    if (::MsiGetProductInfoA(product, "ProductName", name, &length) == ERROR_SUCCESS &&
        std::string(name) == kProductName) {
      products.push_back(product);
    }
  }
  return products;
}

DWORD Uninstall(const std::string& product, const char* logName) {
  return RunInstaller("/x " + product, LogPath(logName));
}

bool FileExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The Start-menu shortcut: in the all-users programs folder, as Windows
// places a per-machine one, or the user's, where Wine's installer does.
std::string ShortcutPath() {
  for (int folder : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS}) {
    char directory[MAX_PATH] = {};
    if (::SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, directory) != S_OK) continue;
    const std::string path = std::string(directory) + "\\VORN Config Utility.lnk";
    if (FileExists(path)) return path;
  }
  return std::string();
}

// The four registrations as a fresh one, with both views naming the
// installed program (both driver settings files hold its directory).
struct Registration {
  REGSAM view;
  const char* device;
  KeyValues expected;
};
std::vector<Registration> FreshRegistrations(const std::string& installation) {
  return {
      {kView32, kDevice0404, Expected0404("C:\\windows\\syswow64", "\\j2534VORN32.dll", installation)},
      {kView32, kDevice0500, Expected0500("C:\\windows\\syswow64", "\\j2534VORN050032.dll", installation)},
      {kView64, kDevice0404, Expected0404("C:\\windows\\system32", "\\j2534VORN64.dll", installation)},
      {kView64, kDevice0500, Expected0500("C:\\windows\\system32", "\\j2534VORN050064.dll", installation)},
  };
}

const char* ViewName(REGSAM view) { return view == kView32 ? "32-bit view" : "64-bit view"; }

// The programs the package installs, by their installed paths.
std::vector<std::string> InstalledPrograms(const std::string& installation) {
  return {installation + "\\VORNConfig.exe", installation + "\\vornctl.exe"};
}

constexpr const char* kSettingsFiles[] = {"ZIVORN.ini", "j2534VORN32.INI", "j2534VORN64.INI"};

// Where the package keeps what it found before its first install.
constexpr char kMakerKey[] = "Software\\Zandor Instruments";

// A settings file as a client reads it: each section's lines "key=text".
using IniFile = std::map<std::string, std::vector<std::string>>;

std::vector<std::string> ProfileList(const std::vector<char>& buffer, DWORD length) {
  std::vector<std::string> items;
  for (const char* item = buffer.data(); item < buffer.data() + length && *item != '\0';
       item += std::strlen(item) + 1) {
    items.emplace_back(item);
  }
  return items;
}

std::optional<IniFile> ReadIni(const std::string& path) {
  if (!FileExists(path)) return std::nullopt;
  IniFile file;
  std::vector<char> buffer(1 << 16);
  const DWORD length = ::GetPrivateProfileSectionNamesA(buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
  for (const std::string& section : ProfileList(buffer, length)) {
    std::vector<char> lines(1 << 16);
    const DWORD size =
        ::GetPrivateProfileSectionA(section.c_str(), lines.data(), static_cast<DWORD>(lines.size()), path.c_str());
    file[section] = ProfileList(lines, size);
  }
  return file;
}

// Everything an install may change, as clients read it: every key below the
// registrations' parents (and the package's own key) in both views with every
// value and its type, and the three settings files whole.
struct MachineState {
  std::map<std::string, std::optional<KeyValues>> keys;  // "view: path"
  std::map<std::string, std::optional<IniFile>> files;
};

MachineState ReadMachine() {
  MachineState state;
  for (REGSAM view : {kView32, kView64}) {
    for (const std::string& parent : {std::string(kParent0404), std::string(kParent0500), std::string(kMakerKey)}) {
      const std::string prefix = std::string(ViewName(view)) + ": ";
      state.keys[prefix + parent] = ReadKey(view, parent);
      for (const std::string& name : SubKeys(view, parent)) {
        state.keys[prefix + parent + "\\" + name] = ReadKey(view, parent + "\\" + name);
      }
    }
  }
  for (const char* file : kSettingsFiles) state.files[file] = ReadIni(WindowsFile(file));
  return state;
}

void ExpectSameMachine(const MachineState& before, const MachineState& after) {
  for (const auto& [key, values] : before.keys) {
    const auto now = after.keys.find(key);
    EXPECT_TRUE(now != after.keys.end() && now->second == values) << key << " changed";
  }
  for (const auto& [key, values] : after.keys) {
    EXPECT_EQ(before.keys.count(key), 1u) << key << " was added";
  }
  for (const auto& [file, contents] : before.files) EXPECT_EQ(after.files.at(file), contents) << file;
}

// What the dialog's OK writes for a changed address, logging and pins.
constexpr char kUserAddress[] = "10.44.0.7";
const KeyValues kUserChoices = {
    {"Logging", Number(3)},
    {"DWCAN J1962 Pins 6, 14", Number(2)},
    {"DWCAN J1962 Pins 3, 11", Number(1)},
};

void WriteUserChoices() {
  for (REGSAM view : {kView32, kView64}) {
    WriteKey(view, kDevice0404, kUserChoices);
    WriteKey(view, kDevice0404, {{"IPAddress", Text(kUserAddress)}});
    WriteKey(view, kDevice0500, kUserChoices);
  }
  ::WritePrivateProfileStringA("DeviceInformation1", "IPAddress", kUserAddress, WindowsFile("ZIVORN.ini").c_str());
}

// The four registrations of `installation`, with the user's choices.
void ExpectUserChoicesKept(const std::string& installation) {
  for (const Registration& r : FreshRegistrations(installation)) {
    KeyValues expected = r.expected;
    for (const auto& [name, value] : kUserChoices) expected[name] = value;
    if (r.device == std::string(kDevice0404)) expected["IPAddress"] = Text(kUserAddress);
    EXPECT_EQ(ReadKey(r.view, r.device), expected) << r.device << ", " << ViewName(r.view);
  }
  EXPECT_EQ(IniValue(WindowsFile("ZIVORN.ini"), "DeviceInformation1", "IPAddress"), kUserAddress);
}

// A machine the utility configured earlier, from another folder, beside other
// vendors' keys and the driver package's settings: values of every kind in
// the registrations, a driver settings file with PresentPath and one without,
// and a ZIVORN.ini with some of the entries the programs write.
void ConfigureMachine() {
  const std::string old = "C:\\Old\\VORN";
  for (const Registration& r : FreshRegistrations(old)) {
    KeyValues values = r.expected;
    for (const auto& [name, value] : kUserChoices) values[name] = value;
    if (r.device == std::string(kDevice0404)) values["IPAddress"] = Text(kUserAddress);
    values["Notes"] = Stored{REG_EXPAND_SZ, {'%', 'T', 'E', 'M', 'P', '%', 0}};
    values["Raw"] = Stored{REG_BINARY, {0, 1, 2, 0xFF}};
    values["Aliases"] = Stored{REG_MULTI_SZ, {'a', 0, 'b', 0, 0}};
    values["Unterminated"] = Stored{REG_SZ, {'x', 'y'}};
    WriteKey(r.view, r.device, values);
  }
  for (REGSAM view : {kView32, kView64}) {
    WriteKey(view, std::string(kParent0404) + "\\Other Vendor - Tool", {{"Vendor", Text("Other Vendor")}});
  }
  const std::string ini32 = WindowsFile("j2534VORN32.INI");
  const std::string ini64 = WindowsFile("j2534VORN64.INI");
  const std::string rp1210 = WindowsFile("ZIVORN.ini");
  ::WritePrivateProfileStringA("Driver", "Version", "5.0.32", ini32.c_str());
  ::WritePrivateProfileStringA("Driver", "Version", "5.0.64", ini64.c_str());
  ::WritePrivateProfileStringA("DefaultDirectory", "PresentPath", old.c_str(), ini64.c_str());
  ::WritePrivateProfileStringA("DeviceInformation1", "IPAddress", kUserAddress, rp1210.c_str());
  ::WritePrivateProfileStringA("DeviceInformation1", "Name", "Bench", rp1210.c_str());
  ::WritePrivateProfileStringA("VendorInformation", "DebugLevel", "3", rp1210.c_str());
}

// The log's line that holds `position`.
std::string LineAt(const std::string& log, std::size_t position) {
  const std::size_t start = log.rfind('\n', position);
  const std::size_t end = log.find('\n', position);
  return log.substr(start == std::string::npos ? 0 : start + 1,
                    end == std::string::npos ? std::string::npos : end - (start == std::string::npos ? 0 : start + 1));
}

class MsiPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Environment("VORN_PACKAGE").empty()) << "the test command names the package";
    RemoveProducts();
    Clean();
  }
  void TearDown() override {
    RemoveProducts();
    Clean();
  }

  static void Clean() {
    CleanMachine();
    for (REGSAM view : {kView32, kView64}) DeleteTree(view, kMakerKey);
  }

  // What a failed case left installed.
  static void RemoveProducts() {
    for (const std::string& product : InstalledProducts()) Uninstall(product, "cleanup");
  }

  static void ExpectNoRegistrations() {
    for (REGSAM view : {kView32, kView64}) {
      EXPECT_FALSE(KeyExists(view, kDevice0404)) << ViewName(view);
      EXPECT_FALSE(KeyExists(view, kDevice0500)) << ViewName(view);
    }
  }
};

// Installs the package `first` names, makes the user's choices, and installs
// the package under test over it: `previous` is the first one's product code,
// `product` the one product installed afterwards.
void InstallOverUserChoices(const char* first, const char* logName, std::string& previous, std::string& product) {
  ASSERT_EQ(Install(first, (std::string(logName) + "-first").c_str()), 0u);
  const std::vector<std::string> before = InstalledProducts();
  ASSERT_EQ(before.size(), 1u);
  ASSERT_TRUE(KeyExists(kView32, kDevice0404));
  previous = before[0];
  WriteUserChoices();

  ASSERT_EQ(Install("VORN_PACKAGE", logName), 0u);

  const std::vector<std::string> products = InstalledProducts();
  ASSERT_EQ(products.size(), 1u) << "exactly one product afterwards";
  product = products[0];
}

TEST_F(MsiPackage, InstallRegistersAfreshAndUninstallRemovesOnlyWhatIsOurs) {
  // Another vendor's registration in both views, and a driver package's
  // settings file for the 64-bit view with keys of its own.
  const KeyValues otherVendor = {
      {"Vendor", Text("Other Vendor")},
      {"Name", Text("Other Tool")},
      {"FunctionLibrary", Text("C:\\other.dll")},
      {"Blob", Stored{REG_BINARY, {0, 1, 2, 0xFF}}},
      {"Count", Number(0xDEADBEEF)},
  };
  const std::string otherKey = std::string(kParent0404) + "\\Other Vendor - Tool";
  for (REGSAM view : {kView32, kView64}) WriteKey(view, otherKey, otherVendor);
  const std::string ini64 = WindowsFile("j2534VORN64.INI");
  ::WritePrivateProfileStringA("Driver", "Version", "5.0.64", ini64.c_str());
  ::WritePrivateProfileStringA("DefaultDirectory", "PresentPath", "C:\\Drivers\\VORN", ini64.c_str());

  ASSERT_EQ(Install("VORN_PACKAGE", "install"), 0u);

  const std::string installation = InstallationDirectory();
  const std::string program = installation + "\\VORNConfig.exe";
  for (const std::string& installed : InstalledPrograms(installation)) EXPECT_TRUE(FileExists(installed)) << installed;
  const std::string shortcut = ShortcutPath();
  ASSERT_FALSE(shortcut.empty()) << "no Start-menu shortcut";
  EXPECT_NE(ReadFile(shortcut).find(program), std::string::npos) << shortcut << " does not name " << program;

  for (const Registration& r : FreshRegistrations(installation)) {
    EXPECT_EQ(ReadKey(r.view, r.device), r.expected) << r.device << ", " << ViewName(r.view);
  }
  for (const char* file : {"j2534VORN32.INI", "j2534VORN64.INI"}) {
    EXPECT_EQ(IniValue(WindowsFile(file), "DefaultDirectory", "PresentPath"), installation) << file;
  }
  EXPECT_EQ(IniValue(ini64, "Driver", "Version"), "5.0.64") << "the driver package's keys stay";
  EXPECT_EQ(IniValue(WindowsFile("ZIVORN.ini"), "DeviceInformation1", "IPAddress"), "192.168.1.1");

  const std::vector<std::string> products = InstalledProducts();
  ASSERT_EQ(products.size(), 1u);
  ASSERT_EQ(Uninstall(products[0], "uninstall"), 0u);

  ExpectNoRegistrations();
  for (REGSAM view : {kView32, kView64}) {
    EXPECT_FALSE(KeyExists(view, kParent0500)) << "emptied parent removed, " << ViewName(view);
    EXPECT_EQ(SubKeys(view, kParent0404), std::vector<std::string>{"Other Vendor - Tool"}) << ViewName(view);
    EXPECT_EQ(ReadKey(view, otherKey), otherVendor) << ViewName(view);
  }
  for (const std::string& installed : InstalledPrograms(installation)) EXPECT_FALSE(FileExists(installed)) << installed;
  EXPECT_FALSE(FileExists(installation)) << "the folder goes with its files";
  EXPECT_FALSE(FileExists(shortcut));
  EXPECT_TRUE(InstalledProducts().empty());
  EXPECT_EQ(IniValue(WindowsFile("ZIVORN.ini"), "DeviceInformation1", "IPAddress"), "192.168.1.1")
      << "ZIVORN.ini stays";
  EXPECT_EQ(IniValue(ini64, "DefaultDirectory", "PresentPath"), "C:\\Drivers\\VORN") << "put back as it was";
  EXPECT_EQ(IniValue(WindowsFile("j2534VORN32.INI"), "DefaultDirectory", "PresentPath"), std::nullopt)
      << "the install added it";
  EXPECT_EQ(IniValue(ini64, "Driver", "Version"), "5.0.64") << "the driver package's keys stay";
  EXPECT_FALSE(KeyExists(kView32, kMakerKey)) << "the package's record goes";
}

// The older version goes after the newer one is in place: the quiet start
// repairs what it finds, and the older package's removal leaves the
// registrations to the newer version, so the user's address, logging and pins
// stay. The files the two versions share stay too.
TEST_F(MsiPackage, UpgradeKeepsTheUsersSettingsAndReplacesTheOlderVersion) {
  std::string previous;
  std::string product;
  ASSERT_NO_FATAL_FAILURE(InstallOverUserChoices("VORN_PREVIOUS_PACKAGE", "upgrade", previous, product));
  EXPECT_NE(product, previous) << "the older version is replaced";
  const std::string installation = InstallationDirectory();
  for (const std::string& installed : InstalledPrograms(installation)) EXPECT_TRUE(FileExists(installed)) << installed;
  EXPECT_FALSE(ShortcutPath().empty()) << "the Start-menu shortcut stays";
  ExpectUserChoicesKept(installation);
  const std::string log = ReadFile(LogPath("upgrade"));
  EXPECT_NE(log.find("Action start"), std::string::npos) << "no verbose log";
  EXPECT_NE(log.find(": RepairRegistration."), std::string::npos);
  EXPECT_EQ(log.find(": Register."), std::string::npos) << "an upgrade must not create afresh";

  ASSERT_EQ(Uninstall(product, "uninstall-upgraded"), 0u);
  ExpectNoRegistrations();
  for (const std::string& installed : InstalledPrograms(installation)) EXPECT_FALSE(FileExists(installed)) << installed;
  EXPECT_FALSE(FileExists(installation));
  EXPECT_TRUE(ShortcutPath().empty());
  EXPECT_TRUE(InstalledProducts().empty());
}

// ADDRESS is written by vornctl after the registration, as the dialog's OK
// writes it: the API 04.04 keys of both views and ZIVORN.ini.
TEST_F(MsiPackage, InstallWithAnAddressStoresItWhereOkWould) {
  const std::string address = "10.20.30.40";
  ASSERT_EQ(Install("VORN_PACKAGE", "install-address", "ADDRESS=" + address), 0u)
      << "see " << LogPath("install-address");
  for (REGSAM view : {kView32, kView64}) {
    const std::optional<KeyValues> values = ReadKey(view, kDevice0404);
    ASSERT_TRUE(values.has_value()) << ViewName(view);
    EXPECT_EQ(values->at("IPAddress"), Text(address)) << ViewName(view);
  }
  EXPECT_EQ(IniValue(WindowsFile("ZIVORN.ini"), "DeviceInformation1", "IPAddress"), address);
  EXPECT_NE(ReadFile(LogPath("install-address")).find(": SetAddress."), std::string::npos);
}

// A bad ADDRESS, by vornctl's rule, stops the install before anything is
// written: nothing to roll back, nothing left. The log shows it as given, also
// when it reads as an installer property ("[ProductCode]").
TEST_F(MsiPackage, InstallWithABadAddressFailsAndWritesNothing) {
  const std::string installation = InstallationDirectory();
  for (const char* address : {"10.0.0.256", "010.0.0.1", "abc", "[ProductCode]"}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(Install("VORN_PACKAGE", "install-bad-address", std::string("ADDRESS=") + address),
              static_cast<DWORD>(ERROR_INSTALL_FAILURE));
    const std::string log = ReadFile(LogPath("install-bad-address"));
    EXPECT_NE(log.find(std::string("ADDRESS \"") + address + "\" is not a dotted IPv4 address"), std::string::npos)
        << "the log does not name the problem";
    EXPECT_TRUE(InstalledProducts().empty());
    for (REGSAM view : {kView32, kView64}) {
      EXPECT_FALSE(KeyExists(view, kParent0404)) << ViewName(view);
      EXPECT_FALSE(KeyExists(view, kParent0500)) << ViewName(view);
    }
    for (const char* file : kSettingsFiles) EXPECT_FALSE(FileExists(WindowsFile(file))) << file;
    EXPECT_FALSE(FileExists(installation)) << installation;
    EXPECT_TRUE(ShortcutPath().empty());
  }
}

// An install that fails after all of the package's own actions (an action
// added behind them; with ADDRESS, so that vornctl wrote too) rolls back: the
// machine is as it was, value for value and type for type, whatever order the
// engine runs the rollback in (Wine: forwards, the installed programs already
// gone).
TEST_F(MsiPackage, AnInstallThatFailsAfterItsActionsLeavesTheMachineAsItWas) {
  struct Machine {
    const char* what;
    void (*prepare)();
  };
  for (const Machine& machine :
       {Machine{"a machine without the product", [] {}}, Machine{"a configured machine", ConfigureMachine}}) {
    SCOPED_TRACE(machine.what);
    machine.prepare();
    const MachineState before = ReadMachine();
    EXPECT_NE(Install("VORN_FAILING_PACKAGE", "install-failing", "ADDRESS=10.20.30.40"), 0u);
    EXPECT_TRUE(InstalledProducts().empty());
    const std::string log = ReadFile(LogPath("install-failing"));
    const std::size_t failed = log.find("FailAfterOwnActions. Return value 0.");
    ASSERT_NE(failed, std::string::npos) << "the injected failure did not happen";
    EXPECT_LT(log.find("RunProgram: running vornctl.exe"), failed) << "SetAddress did not run before it";
    EXPECT_NE(log.find("UndoInstall: the machine is back as it was", failed), std::string::npos);
    ExpectSameMachine(before, ReadMachine());
    for (const std::string& installed : InstalledPrograms(InstallationDirectory())) {
      EXPECT_FALSE(FileExists(installed)) << installed;
    }
    Clean();
  }
}

// A program the package runs that fails (VORNConfig.exe, its writes to the
// 32-bit view's API 04.04 key refused, as a standard user's are) fails the
// install: the log names the program, its arguments and its status, with what
// the program wrote, and the rollback leaves the machine as it was.
TEST_F(MsiPackage, AProgramThatFailsFailsTheInstallWithItsReasonInTheLog) {
  ConfigureMachine();
  ASSERT_TRUE(MakeReadOnly(kView32, kDevice0404));
  const MachineState before = ReadMachine();
  ASSERT_TRUE(before.keys.at(std::string("32-bit view: ") + kDevice0404).has_value()) << "still readable";

  EXPECT_EQ(Install("VORN_PACKAGE", "install-refused", "ADDRESS=10.2.2.2"), static_cast<DWORD>(ERROR_INSTALL_FAILURE));

  const std::string log = ReadFile(LogPath("install-refused"));
  const std::string program =
      "VORNConfig.exe (" + InstallationDirectory() + "\\VORNConfig.exe) with arguments \"create /m\"";
  const std::size_t failed = log.find("RunProgram: " + program + " failed with exit status ");
  ASSERT_NE(failed, std::string::npos) << "the log does not name " << program << " as failed";
  EXPECT_EQ(LineAt(log, failed).find(" failed with exit status 0"), std::string::npos);
  const std::size_t said = log.find("\nVORNConfig.exe: ");
  EXPECT_TRUE(said != std::string::npos && said < failed) << "nothing the program wrote reached the log";

  EXPECT_TRUE(InstalledProducts().empty());
  ExpectSameMachine(before, ReadMachine());
}

// A package of the same version keeps the user's settings, leaves one
// product, whose removal removes the registrations. The other build is
// another product (its ProductCode follows the architecture), replaced as an
// older version is, with the quiet repair. A rebuild is the same product (the
// ProductCode follows version and architecture): it finds itself installed
// and writes nothing.
TEST_F(MsiPackage, APackageOfTheSameVersionLeavesOneProductAndTheSettings) {
  struct Case {
    const char* first;
    bool sameProduct;
  };
  for (const Case& c : {Case{"VORN_REBUILT_PACKAGE", true}, Case{"VORN_OTHER_BUILD_PACKAGE", false}}) {
    SCOPED_TRACE(c.first);
    std::string previous;
    std::string product;
    ASSERT_NO_FATAL_FAILURE(InstallOverUserChoices(c.first, "replace-same-version", previous, product));
    EXPECT_EQ(product == previous, c.sameProduct);
    const std::string installation = InstallationDirectory();
    for (const std::string& installed : InstalledPrograms(installation))
      EXPECT_TRUE(FileExists(installed)) << installed;
    // The user's settings in all four keys. The quiet repair points only the
    // 32-bit view's API 04.04 key at the new folder (the other build's
    // folder differs); the other keys keep the paths they had.
    for (const Registration& r : FreshRegistrations(installation)) {
      const std::optional<KeyValues> values = ReadKey(r.view, r.device);
      ASSERT_TRUE(values.has_value()) << r.device << ", " << ViewName(r.view);
      for (const auto& [name, value] : kUserChoices) EXPECT_EQ(values->at(name), value) << name;
      if (r.device == std::string(kDevice0404)) {
        EXPECT_EQ(values->at("IPAddress"), Text(kUserAddress));
      }
    }
    EXPECT_EQ(ReadKey(kView32, kDevice0404)->at("ConfigApplication"), Text(installation + "\\VORNConfig.exe"));
    EXPECT_EQ(IniValue(WindowsFile("ZIVORN.ini"), "DeviceInformation1", "IPAddress"), kUserAddress);
    for (const char* file : {"j2534VORN32.INI", "j2534VORN64.INI"}) {
      EXPECT_EQ(IniValue(WindowsFile(file), "DefaultDirectory", "PresentPath"), installation) << file;
    }
    const std::string log = ReadFile(LogPath("replace-same-version"));
    EXPECT_EQ(log.find(": RepairRegistration.") != std::string::npos, !c.sameProduct);
    EXPECT_EQ(log.find(": Register."), std::string::npos) << "the settings must not be created afresh";

    ASSERT_EQ(Uninstall(product, "uninstall-same-version"), 0u);
    ExpectNoRegistrations();
    EXPECT_TRUE(InstalledProducts().empty());
    for (const char* file : {"j2534VORN32.INI", "j2534VORN64.INI"}) {
      EXPECT_EQ(IniValue(WindowsFile(file), "DefaultDirectory", "PresentPath"), std::nullopt) << file;
    }
    RemoveProducts();
    Clean();
  }
}

// The programs of a build folder the test command names (the build under
// test, or the older version's second build), as bytes.
std::string BuildProgram(const std::string& buildFolder, const std::string& name) {
  return ReadFile(WinePath(buildFolder + "/" + name));
}

std::string PackageFolder() {
  const std::string package = Environment("VORN_PACKAGE");
  return package.substr(0, package.rfind('/'));
}

// An installed program is the file of the build named, byte for byte.
void ExpectProgramsOf(const std::string& installation, const std::string& buildFolder, const char* which) {
  for (const char* name : {"VORNConfig.exe", "vornctl.exe"}) {
    const std::string installed = ReadFile(installation + "\\" + name);
    ASSERT_FALSE(installed.empty()) << installation << "\\" << name;
    EXPECT_TRUE(installed == BuildProgram(buildFolder, name)) << name << " is not " << which << "'s";
  }
}

// The older version is another build with a lower version resource, installed
// in a folder of the administrator's choice. The upgrade, given no folder,
// finds that folder again (the package remembers it), puts the newer programs
// there byte for byte, keeps the user's address, logging and pins, and
// leaves one product; its removal by product code alone removes that folder.
TEST_F(MsiPackage, AnUpgradeInAChosenFolderPutsTheNewerProgramsThere) {
  const std::string chosen = "C:\\Tools\\VORN";
  const std::string older = Environment("VORN_PREVIOUS_PROGRAMS");
  ASSERT_FALSE(BuildProgram(older, "VORNConfig.exe").empty()) << "no older build in " << older;
  for (const char* name : {"VORNConfig.exe", "vornctl.exe"}) {
    ASSERT_NE(BuildProgram(older, name), BuildProgram(PackageFolder(), name))
        << "the older " << name << " is the same file";
  }

  ASSERT_EQ(Install("VORN_PREVIOUS_PACKAGE", "upgrade-chosen-first", "INSTALLDIR=" + chosen), 0u);
  ASSERT_NO_FATAL_FAILURE(ExpectProgramsOf(chosen, older, "the older version"));
  ASSERT_EQ(InstalledProducts().size(), 1u);
  const std::string previous = InstalledProducts()[0];
  WriteUserChoices();

  ASSERT_EQ(Install("VORN_PACKAGE", "upgrade-chosen"), 0u) << "see " << LogPath("upgrade-chosen");

  const std::vector<std::string> products = InstalledProducts();
  ASSERT_EQ(products.size(), 1u) << "exactly one product afterwards";
  EXPECT_NE(products[0], previous);
  ExpectProgramsOf(chosen, PackageFolder(), "this build");
  for (const std::string& program : InstalledPrograms(InstallationDirectory())) {
    EXPECT_FALSE(FileExists(program)) << program << ": the upgrade forgot the chosen folder";
  }
  ExpectUserChoicesKept(chosen);
  const std::string shortcut = ShortcutPath();
  ASSERT_FALSE(shortcut.empty()) << "no Start-menu shortcut";
  EXPECT_NE(ReadFile(shortcut).find(chosen + "\\VORNConfig.exe"), std::string::npos) << shortcut;

  ASSERT_EQ(Uninstall(products[0], "uninstall-chosen"), 0u) << "see " << LogPath("uninstall-chosen");
  ExpectNoRegistrations();
  EXPECT_FALSE(FileExists(chosen)) << "the chosen folder goes with its files";
  EXPECT_TRUE(ShortcutPath().empty());
  EXPECT_TRUE(InstalledProducts().empty());
  for (REGSAM view : {kView32, kView64}) EXPECT_FALSE(KeyExists(view, kMakerKey)) << ViewName(view);
}

// The machine without what the package's own components hold in the
// registry (the remembered install folder, the shortcut's key path) and the
// maker's 64-bit key that holds only that.
MachineState WithoutComponentValues(MachineState state) {
  for (auto key = state.keys.begin(); key != state.keys.end();) {
    const bool component = key->first.find("\\VORN Config Utility") != std::string::npos ||
                           key->first == std::string("64-bit view: ") + kMakerKey;
    key = component ? state.keys.erase(key) : std::next(key);
  }
  return state;
}

// An upgrade that fails before the older version goes (the newer package
// with a failing action after its own) is rolled back whole: the older
// version stays the one product, and the registrations and settings files
// are as they were, the user's settings with them. Windows also puts back
// what the older version shares with the newer one (its programs, its
// registry values); Wine's rollback removes those and puts back nothing, so
// here a repair of the older version brings them back, and then the machine
// is whole again.
TEST_F(MsiPackage, AnUpgradeThatFailsLeavesTheOlderVersionAsItWas) {
  ASSERT_EQ(Install("VORN_PREVIOUS_PACKAGE", "failed-upgrade-first"), 0u);
  ASSERT_EQ(InstalledProducts().size(), 1u);
  const std::string previous = InstalledProducts()[0];
  WriteUserChoices();
  const MachineState before = ReadMachine();

  EXPECT_NE(Install("VORN_FAILING_PACKAGE", "failed-upgrade"), 0u);

  const std::string log = ReadFile(LogPath("failed-upgrade"));
  ASSERT_NE(log.find("FailAfterOwnActions. Return value 0."), std::string::npos)
      << "the injected failure did not happen";
  EXPECT_NE(log.find(": RepairRegistration."), std::string::npos) << "the quiet start did not run before the failure";
  EXPECT_EQ(InstalledProducts(), std::vector<std::string>{previous}) << "exactly the older product";
  ExpectSameMachine(WithoutComponentValues(before), WithoutComponentValues(ReadMachine()));
  ExpectUserChoicesKept(InstallationDirectory());

  ASSERT_EQ(Install("VORN_PREVIOUS_PACKAGE", "failed-upgrade-repair", "REINSTALL=ALL REINSTALLMODE=amus"), 0u);
  ExpectProgramsOf(InstallationDirectory(), Environment("VORN_PREVIOUS_PROGRAMS"), "the older version");
  ExpectSameMachine(before, ReadMachine());
}

// The other build of the same version is replaced, its Start-menu shortcut
// (the same one) kept, naming this build's program.
TEST_F(MsiPackage, ReplacingTheOtherBuildKeepsTheStartMenuShortcut) {
  ASSERT_EQ(Install("VORN_OTHER_BUILD_PACKAGE", "shortcut-first"), 0u);
  ASSERT_FALSE(ShortcutPath().empty()) << "the other build made no shortcut";

  ASSERT_EQ(Install("VORN_PACKAGE", "shortcut"), 0u);

  ASSERT_EQ(InstalledProducts().size(), 1u);
  const std::string shortcut = ShortcutPath();
  ASSERT_FALSE(shortcut.empty()) << "the other build's removal took the shortcut";
  EXPECT_NE(ReadFile(shortcut).find(InstallationDirectory() + "\\VORNConfig.exe"), std::string::npos) << shortcut;
}

// ---- The package's later life: removal that always completes, rollback of a
// removal, programs that hang, install folders, repair and change ----

constexpr char kRecordKey[] = "Software\\Zandor Instruments\\VORN Package";

std::string Log(const char* name) { return ReadFile(LogPath(name)); }

bool Contains(const std::string& log, const std::string& text) { return log.find(text) != std::string::npos; }

std::string OnlyProduct() {
  const std::vector<std::string> products = InstalledProducts();
  return products.size() == 1 ? products[0] : std::string();
}

// A removal completes whatever state the program, the registrations or the
// settings files are in: when VORNConfig.exe cannot start, the package
// removes the registrations itself; what it cannot do is a warning in the
// log, with Windows' reason.
TEST_F(MsiPackage, UninstallCompletesWithoutAWorkingProgramOrAWritableSettingsFile) {
  struct Case {
    const char* what;
    // Spoils the installed machine; what it returns is held open until the removal ends.
    UniqueFileHandle (*spoil)(const std::string& program);
    // In the log as a warning; nullptr: no warning at all.
    const char* warning;
    bool presentPathRestored;
  };
  const Case cases[] = {
      {"the program deleted",
       [](const std::string& program) {
         ::DeleteFileA(program.c_str());
         return UniqueFileHandle();
       },
       "RemoveRegistrations: warning: VORNConfig.exe (", true},
      {"the program not a program",
       [](const std::string& program) {
         std::ofstream(program, std::ios::binary | std::ios::trunc) << "not a program";
         return UniqueFileHandle();
       },
       "RemoveRegistrations: warning: VORNConfig.exe (", true},
      {"the registrations already gone",
       [](const std::string&) {
         for (REGSAM view : {kView32, kView64}) {
           DeleteTree(view, kDevice0404);
           DeleteTree(view, kDevice0500);
         }
         return UniqueFileHandle();
       },
       nullptr, true},
      {"a driver settings file held open by another program",
       [](const std::string&) {
         return UniqueFileHandle(::CreateFileA(WindowsFile("j2534VORN32.INI").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                               nullptr, OPEN_EXISTING, 0, nullptr));
       },
       "RestoreInstallationDirectory: warning: cannot ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Install("VORN_PACKAGE", "install-for-removal"), 0u);
    const std::string program = InstallationDirectory() + "\\VORNConfig.exe";
    {
      const UniqueFileHandle held = c.spoil(program);
      ASSERT_EQ(Uninstall(OnlyProduct(), "uninstall-spoiled"), 0u) << "see " << LogPath("uninstall-spoiled");
    }
    ExpectNoRegistrations();
    EXPECT_TRUE(InstalledProducts().empty());
    EXPECT_EQ(IniValue(WindowsFile("j2534VORN64.INI"), "DefaultDirectory", "PresentPath"), std::nullopt);
    EXPECT_EQ(IniValue(WindowsFile("j2534VORN32.INI"), "DefaultDirectory", "PresentPath").has_value(),
              !c.presentPathRestored);
    EXPECT_FALSE(KeyExists(kView32, kMakerKey)) << "the install made it; the removal takes it";
    const std::string log = Log("uninstall-spoiled");
    if (c.warning != nullptr) {
      EXPECT_TRUE(Contains(log, c.warning)) << "see " << LogPath("uninstall-spoiled");
      EXPECT_TRUE(Contains(log, "Windows error ")) << "Windows' reason";
    } else {
      EXPECT_FALSE(Contains(log, ": warning: ")) << "see " << LogPath("uninstall-spoiled");
    }
    RemoveProducts();
    Clean();
  }
}

// The maker's key holds other programs' keys: the removal neither matches
// them by identity nor changes them, and a record made by hand cannot steer
// it anywhere else.
TEST_F(MsiPackage, UninstallTouchesOnlyWhatIsOurs) {
  ASSERT_EQ(Install("VORN_PACKAGE", "install-beside"), 0u);
  // Another program's key beside the record, with the registrations' identity.
  const std::optional<KeyValues> ours = ReadKey(kView32, kDevice0404);
  ASSERT_TRUE(ours.has_value());
  const KeyValues driver = {{"Name", ours->at("Name")}, {"Vendor", ours->at("Vendor")}, {"Count", Number(7)}};
  const std::string driverKey = std::string(kMakerKey) + "\\VORN Driver";
  WriteKey(kView32, driverKey, driver);
  WriteKey(kView32, driverKey + "\\Settings", {{"Port", Number(9)}});

  ASSERT_EQ(Uninstall(OnlyProduct(), "uninstall-beside"), 0u);
  ExpectNoRegistrations();
  EXPECT_EQ(ReadKey(kView32, driverKey), driver);
  EXPECT_EQ(ReadKey(kView32, driverKey + "\\Settings"), (KeyValues{{"Port", Number(9)}}));
  EXPECT_FALSE(KeyExists(kView32, kRecordKey));
  EXPECT_TRUE(KeyExists(kView32, kMakerKey)) << "another program's key keeps it";
  Clean();

  // A record by hand that names a key and a settings file of another program.
  ASSERT_EQ(Install("VORN_PACKAGE", "install-hand-made"), 0u);
  const std::string victimKey = "Software\\Victim";
  const std::string victimFile = WindowsFile("victim.ini");
  WriteKey(kView32, victimKey, {{"Kept", Number(1)}});
  ::WritePrivateProfileStringA("Section", "Key", "kept", victimFile.c_str());
  installer::MachineState handMade;
  installer::KeyState key;
  key.path = victimKey;
  key.role = installer::KeyRole::Owned;
  installer::EntryState entry;
  entry.file = victimFile;
  entry.section = "Section";
  entry.key = "Key";
  handMade.keys = {key};
  handMade.entries = {entry};
  WriteKey(kView32, kRecordKey, {{"State before install", Text(installer::Encode(handMade))}});

  ASSERT_EQ(Uninstall(OnlyProduct(), "uninstall-hand-made"), 0u);
  EXPECT_EQ(ReadKey(kView32, victimKey), (KeyValues{{"Kept", Number(1)}}));
  EXPECT_EQ(IniValue(victimFile, "Section", "Key"), "kept");
  ExpectNoRegistrations();
  EXPECT_FALSE(KeyExists(kView32, kRecordKey)) << "the record is the package's own";
  const std::string log = Log("uninstall-hand-made");
  EXPECT_TRUE(Contains(log, "RestoreInstallationDirectory: the recorded state is refused: HKLM\\Software\\Victim"))
      << "see " << LogPath("uninstall-hand-made");
  EXPECT_FALSE(Contains(log, "the machine is back as it was"));
  DeleteTree(kView32, victimKey);
  ::DeleteFileA(victimFile.c_str());
}

// The record is read at its size, however large: here one that says the
// record key was there before the install, with a value larger than 64 KiB,
// and that PresentPath was "C:\Old".
TEST_F(MsiPackage, ARecordLargerThan64KiBIsReadWhole) {
  ASSERT_EQ(Install("VORN_PACKAGE", "install-large-record"), 0u);
  installer::MachineState record;
  installer::KeyState key;
  key.path = kRecordKey;
  key.existed = true;
  key.values = {{"Padding", REG_BINARY, std::vector<std::uint8_t>(40000, 0xAB)}};
  installer::KeyState maker;
  maker.path = kMakerKey;
  maker.role = installer::KeyRole::Container;
  maker.existed = true;
  record.keys = {key, maker};
  for (const char* file : {"j2534VORN32.INI", "j2534VORN64.INI"}) {
    installer::EntryState entry;
    entry.file = WindowsFile(file);
    entry.section = "DefaultDirectory";
    entry.key = "PresentPath";
    entry.text = "C:\\Old";
    entry.sectionExisted = entry.fileExisted = true;
    record.entries.push_back(entry);
  }
  const std::string text = installer::Encode(record);
  ASSERT_GT(text.size(), 65536u);
  WriteKey(kView32, kRecordKey, {{"State before install", Text(text)}});

  ASSERT_EQ(Uninstall(OnlyProduct(), "uninstall-large-record"), 0u);
  EXPECT_TRUE(Contains(Log("uninstall-large-record"), "RestoreInstallationDirectory: the machine is back as it was"))
      << "see " << LogPath("uninstall-large-record");
  for (const char* file : {"j2534VORN32.INI", "j2534VORN64.INI"}) {
    EXPECT_EQ(IniValue(WindowsFile(file), "DefaultDirectory", "PresentPath"), "C:\\Old") << file;
  }
  const std::optional<KeyValues> kept = ReadKey(kView32, kRecordKey);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->at("Padding"), (Stored{REG_BINARY, std::vector<std::uint8_t>(40000, 0xAB)}));
}

// A removal that fails after the registrations went (an action added behind
// the package's own, switched on by FAILREMOVAL) puts them and PresentPath
// back, value for value.
TEST_F(MsiPackage, ARemovalThatFailsAfterUnregisterIsRolledBack) {
  ConfigureMachine();
  ASSERT_EQ(Install("VORN_HOOKED_PACKAGE", "install-hooked", "ADDRESS=10.3.3.3"), 0u);
  const std::string product = OnlyProduct();
  ASSERT_FALSE(product.empty());
  const MachineState before = ReadMachine();

  EXPECT_NE(RunInstaller("/x " + product + " FAILREMOVAL=1", LogPath("uninstall-failing")), 0u);

  const std::string log = Log("uninstall-failing");
  const std::size_t failed = log.find("FailRemoval. Return value 0.");
  ASSERT_NE(failed, std::string::npos) << "the injected failure did not happen; see " << LogPath("uninstall-failing");
  EXPECT_LT(log.find("RemoveRegistrations: running VORNConfig.exe"), failed);
  EXPECT_NE(log.find("UndoRemoval: the machine is back as it was", failed), std::string::npos);
  ExpectSameMachine(before, ReadMachine());
}

// A program of the package that never ends (a test double run as the
// package runs its own, with a wait of 2 s) is ended, and the install fails
// with the reason in the log and rolls back.
TEST_F(MsiPackage, AProgramThatHangsEndsTheInstallAfterItsWait) {
  const MachineState before = ReadMachine();
  const std::string hanging = WinePath(Environment("VORN_HANGING_PROGRAM"));
  EXPECT_EQ(Install("VORN_HOOKED_PACKAGE", "install-hanging", "HANGINGPROGRAM=\"" + hanging + "\""),
            static_cast<DWORD>(ERROR_INSTALL_FAILURE));
  const std::string log = Log("install-hanging");
  const std::string folder = hanging.substr(0, hanging.find_last_of('\\'));
  EXPECT_TRUE(Contains(log, "hanging_program.exe: hanging_program: started in " + folder + ", waiting for ever"))
      << "it starts in its own folder; see " << LogPath("install-hanging");
  EXPECT_TRUE(Contains(log, "RunProgram: hanging_program.exe (" + hanging +
                                ") with arguments \"\" did not end within 2 s; it was ended"))
      << "see " << LogPath("install-hanging");
  EXPECT_TRUE(Contains(log, "UndoInstall: the machine is back as it was"));
  EXPECT_TRUE(InstalledProducts().empty());
  ExpectSameMachine(before, ReadMachine());
}

// An install folder the registrations cannot hold is refused before anything
// is written, the log naming it and why.
TEST_F(MsiPackage, AnInstallFolderTheRegistrationsCannotHoldIsRefused) {
  struct Case {
    std::wstring folder;
    std::string logged;
    std::string reason;
  };
  const std::string longName(250, 'v');
  const Case cases[] = {
      {L"C:\\Zubeh\u00f6r \u0141\u00f3d\u017a", "C:\\Zubeh<U+00F6>r <U+0141><U+00F3>d<U+017A>",
       "it has characters outside the system's ANSI code page"},
      {L"C:\\" + std::wstring(longName.begin(), longName.end()), "C:\\" + longName,
       "the path C:\\" + longName + "\\VORNConfig.exe would have 268 characters; Windows allows 259"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    const MachineState before = ReadMachine();
    const std::string path = Package("VORN_PACKAGE");
    const std::wstring package(path.begin(), path.end());
    EXPECT_EQ(RunInstaller(L"/i \"" + package + L"\" INSTALLDIR=\"" + c.folder + L"\"", LogPath("install-folder")),
              static_cast<DWORD>(ERROR_INSTALL_FAILURE));
    const std::string log = Log("install-folder");
    EXPECT_TRUE(Contains(log, "CheckInstallationFolder: The install folder \"" + c.logged))
        << "see " << LogPath("install-folder");
    EXPECT_TRUE(Contains(log, "cannot be used: " + c.reason));
    EXPECT_TRUE(InstalledProducts().empty());
    EXPECT_EQ(::GetFileAttributesW(c.folder.c_str()), INVALID_FILE_ATTRIBUTES);
    ExpectSameMachine(before, ReadMachine());
  }
}

// A repair (the Apps list's Repair; msiexec /fa does not work under Wine)
// brings every registration back whole and keeps the user's settings: a
// deleted key, a fixed value changed in another.
TEST_F(MsiPackage, RepairBringsBackTheRegistrationsAndKeepsTheUsersSettings) {
  ASSERT_EQ(Install("VORN_PACKAGE", "install-for-repair"), 0u);
  WriteUserChoices();
  DeleteTree(kView64, kDevice0500);
  WriteKey(kView32, kDevice0500, {{"FunctionLibrary", Text("C:\\elsewhere.dll")}});

  ASSERT_EQ(Install("VORN_PACKAGE", "repair", "REINSTALL=ALL REINSTALLMODE=omus"), 0u) << "see " << LogPath("repair");

  // The deleted key comes back with the user's logging and pins, which the
  // surviving keys still hold.
  ExpectUserChoicesKept(InstallationDirectory());
  const std::string log = Log("repair");
  EXPECT_TRUE(Contains(log, ": RepairRegistration."));
  EXPECT_TRUE(Contains(log, ": RepairAllRegistrations."));
  EXPECT_EQ(InstalledProducts().size(), 1u);
}

// ADDRESS on an installed product is applied as at the first install; a bad
// one is refused and changes nothing.
TEST_F(MsiPackage, AnAddressOnAnInstalledProductIsApplied) {
  ASSERT_EQ(Install("VORN_PACKAGE", "install-before-address"), 0u);
  ASSERT_EQ(Install("VORN_PACKAGE", "change-address", "ADDRESS=10.4.4.4"), 0u) << "see " << LogPath("change-address");
  const auto expectAddress = [](const char* address) {
    for (REGSAM view : {kView32, kView64}) {
      const std::optional<KeyValues> values = ReadKey(view, kDevice0404);
      ASSERT_TRUE(values.has_value()) << ViewName(view);
      EXPECT_EQ(values->at("IPAddress"), Text(address)) << ViewName(view);
    }
    EXPECT_EQ(IniValue(WindowsFile("ZIVORN.ini"), "DeviceInformation1", "IPAddress"), address);
  };
  expectAddress("10.4.4.4");
  EXPECT_TRUE(Contains(Log("change-address"), ": SetAddress."));

  EXPECT_EQ(Install("VORN_PACKAGE", "change-bad-address", "ADDRESS=10.0.0.256"),
            static_cast<DWORD>(ERROR_INSTALL_FAILURE));
  EXPECT_TRUE(Contains(Log("change-bad-address"), "ADDRESS \"10.0.0.256\" is not a dotted IPv4 address"));
  expectAddress("10.4.4.4");
  EXPECT_EQ(InstalledProducts().size(), 1u);
}

// Windows Firewall's policy class, and where COM finds its DLL.
constexpr char kFirewallPolicyServer[] =
    "Software\\Classes\\CLSID\\{E2B3C97F-6AE1-41AC-817A-F6F92166D7DD}\\InprocServer32";

// The package adds a firewall rule for each program so that Detect hears the
// devices. Wine's firewall (hnetcfg) takes the rules and keeps none; with its
// class pointed at a DLL that is not there, the firewall cannot be reached,
// and the install and the removal go through with that as a warning in the
// log. (The rules' fields and their calls: installer_decisions_test.)
TEST_F(MsiPackage, TheFirewallRulesComeAndGoAndARefusalIsAWarning) {
  struct Case {
    const char* what;
    bool reachable;
    const char* added;
    const char* removed;
  };
  const Case cases[] = {
      {"Wine's firewall", true, "AddFirewallRules: added the firewall rule \"VORN Config Utility (",
       "RemoveFirewallRules: removed the firewall rule \"VORN Config Utility ("},
      {"no firewall", false, "AddFirewallRules: warning: cannot add the firewall rule \"VORN Config Utility (",
       "RemoveFirewallRules: warning: cannot remove the firewall rule \"VORN Config Utility ("},
  };
  std::map<REGSAM, std::optional<KeyValues>> servers;
  for (REGSAM view : {kView32, kView64}) servers[view] = ReadKey(view, kFirewallPolicyServer);
  ASSERT_TRUE(servers[kView64].has_value()) << "Wine registers its firewall class";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.reachable) {
      for (REGSAM view : {kView32, kView64})
        WriteKey(view, kFirewallPolicyServer, {{"", Text("vorn-no-firewall.dll")}});
    }
    const DWORD installed = Install("VORN_PACKAGE", "install-firewall");
    const DWORD removed = Uninstall(OnlyProduct(), "uninstall-firewall");
    for (REGSAM view : {kView32, kView64}) {
      if (servers[view]) WriteKey(view, kFirewallPolicyServer, *servers[view]);
    }
    EXPECT_EQ(installed, 0u);
    EXPECT_EQ(removed, 0u);
    for (const char* program : {"VORNConfig.exe", "vornctl.exe"}) {
      EXPECT_TRUE(Contains(Log("install-firewall"), c.added + std::string(program) + ")\""))
          << program << "; see " << LogPath("install-firewall");
      EXPECT_TRUE(Contains(Log("uninstall-firewall"), c.removed + std::string(program) + ")\""))
          << program << "; see " << LogPath("uninstall-firewall");
    }
    EXPECT_TRUE(InstalledProducts().empty());
    ExpectNoRegistrations();
    RemoveProducts();
    Clean();
  }
}

}  // namespace
}  // namespace vorn::testing
