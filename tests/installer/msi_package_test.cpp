// The Windows Installer package under Wine's own msiexec, unattended (/qn):
// install (also with a device address), upgrade over an older version, failed
// installs, uninstall. Each
// case starts from a machine without the product, its registrations and its
// settings files. The package (x86 or x64) and its test packages come from the
// environment (tests/installer/CMakeLists.txt).
#include <windows.h>

#include <msi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/end_to_end/fresh_registration.h"
#include "tests/end_to_end/program_fixture.h"

namespace vorn::testing {
namespace {

constexpr char kProductName[] = "VORN Config Utility";
// An install through the emulated 32-bit route takes tens of seconds.
constexpr DWORD kInstallerWait = 240000;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A Unix path from the environment as Wine reaches it (drive Z:).
std::string WinePath(const std::string& unixPath) {
  std::string path = "Z:" + unixPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string Package(const char* variable) { return WinePath(Environment(variable)); }

bool Is64BitPackage() { return Environment("VORN_PACKAGE_ARCH") == "x64"; }

std::string InstallationDirectory() {
  return Is64BitPackage() ? "C:\\Program Files\\Zandor Instruments\\VORN"
                          : "C:\\Program Files (x86)\\Zandor Instruments\\VORN";
}

// msiexec with `arguments` and a verbose log beside the package; its exit code.
DWORD RunInstaller(const std::string& arguments, const std::string& log) {
  std::string commandLine = "msiexec.exe " + arguments + " /qn /l*v \"" + log + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
    ADD_FAILURE() << "cannot start " << commandLine;
    return ~0u;
  }
  DWORD code = ~0u;
  if (::WaitForSingleObject(process.hProcess, kInstallerWait) == WAIT_OBJECT_0) {
    ::GetExitCodeProcess(process.hProcess, &code);
  } else {
    ADD_FAILURE() << commandLine << " did not end";
    ::TerminateProcess(process.hProcess, 99);
    ::WaitForSingleObject(process.hProcess, 5000);
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return code;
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

class MsiPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Environment("VORN_PACKAGE").empty()) << "the test command names the package";
    RemoveProducts();
    CleanMachine();
  }
  void TearDown() override {
    RemoveProducts();
    CleanMachine();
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
}

// The older version goes after the newer one is in place: the quiet start
// repairs what it finds, and the older package's removal leaves the
// registrations to the newer version, so the user's address, logging and pins
// stay. The files the two versions share stay too.
TEST_F(MsiPackage, UpgradeKeepsTheUsersSettingsAndReplacesTheOlderVersion) {
  ASSERT_EQ(Install("VORN_PREVIOUS_PACKAGE", "install-previous"), 0u);
  const std::vector<std::string> previous = InstalledProducts();
  ASSERT_EQ(previous.size(), 1u);
  ASSERT_TRUE(KeyExists(kView32, kDevice0404));

  // What the dialog's OK writes for a changed address, logging and pins.
  const std::string address = "10.44.0.7";
  const KeyValues userChoices = {
      {"Logging", Number(3)},
      {"DWCAN J1962 Pins 6, 14", Number(2)},
      {"DWCAN J1962 Pins 3, 11", Number(1)},
  };
  for (REGSAM view : {kView32, kView64}) {
    WriteKey(view, kDevice0404, userChoices);
    WriteKey(view, kDevice0404, {{"IPAddress", Text(address)}});
    WriteKey(view, kDevice0500, userChoices);
  }
  ::WritePrivateProfileStringA("DeviceInformation1", "IPAddress", address.c_str(), WindowsFile("ZIVORN.ini").c_str());

  ASSERT_EQ(Install("VORN_PACKAGE", "upgrade"), 0u);

  const std::vector<std::string> products = InstalledProducts();
  ASSERT_EQ(products.size(), 1u) << "the older version is replaced";
  EXPECT_NE(products[0], previous[0]);
  const std::string installation = InstallationDirectory();
  for (const std::string& installed : InstalledPrograms(installation)) EXPECT_TRUE(FileExists(installed)) << installed;
  EXPECT_FALSE(ShortcutPath().empty()) << "the Start-menu shortcut stays";
  for (const Registration& r : FreshRegistrations(installation)) {
    KeyValues expected = r.expected;
    for (const auto& [name, value] : userChoices) expected[name] = value;
    if (r.device == std::string(kDevice0404)) expected["IPAddress"] = Text(address);
    EXPECT_EQ(ReadKey(r.view, r.device), expected) << r.device << ", " << ViewName(r.view);
  }
  EXPECT_EQ(IniValue(WindowsFile("ZIVORN.ini"), "DeviceInformation1", "IPAddress"), address);
  const std::string log = ReadFile(LogPath("upgrade"));
  EXPECT_NE(log.find("Action start"), std::string::npos) << "no verbose log";
  EXPECT_NE(log.find(": RepairRegistration."), std::string::npos);
  EXPECT_EQ(log.find(": Register."), std::string::npos) << "an upgrade must not create afresh";

  ASSERT_EQ(Uninstall(products[0], "uninstall-upgraded"), 0u);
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
// written: nothing to roll back (which Wine runs out of order), nothing left.
TEST_F(MsiPackage, InstallWithABadAddressFailsAndWritesNothing) {
  const std::string installation = InstallationDirectory();
  for (const char* address : {"10.0.0.256", "010.0.0.1", "abc"}) {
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

// The rollback runs "delete" after a failure behind the registration. Its
// effect is not checked: Wine runs the rollback script in the order it was
// written, so the installed files are gone before "delete" would start
// (Windows runs it backwards, "delete" first).
TEST_F(MsiPackage, AnInstallThatFailsAfterRegisteringRunsTheUndoOnRollback) {
  EXPECT_NE(Install("VORN_FAILING_PACKAGE", "install-failing"), 0u);
  EXPECT_TRUE(InstalledProducts().empty());
  const std::string log = ReadFile(LogPath("install-failing"));
  const std::size_t failed = log.find("FailAfterRegistration. Return value 0.");
  ASSERT_NE(failed, std::string::npos) << "the injected failure did not happen";
  EXPECT_NE(log.find(": Register.", 0), std::string::npos);
  EXPECT_NE(log.find("Action start", failed), std::string::npos);
  EXPECT_NE(log.find(": UndoRegistration.", failed), std::string::npos) << "no undo on rollback";
}

}  // namespace
}  // namespace vorn::testing
