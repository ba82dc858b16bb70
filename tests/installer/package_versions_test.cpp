// One version everywhere a release states it: the version resources and the
// manifests of the programs, and the package's ProductVersion. Read from the
// built files as Windows reads them; the package and the programs beside it
// come from the environment (tests/installer/CMakeLists.txt).
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "installer/msi_handle_win32.h"
#include "tests/support/wine_paths_win32.h"

namespace vorn::testing {
namespace {

// Gives the path of a file that sits beside the package. The cut keeps the last slash, so a
// package at "/out/a.msi" and the name "b.exe" give "/out/b.exe". A package path with no slash
// makes rfind return npos, npos + 1 wraps to 0, and the name is used alone.
std::string BuildFile(const std::string& name) {
  const std::string package = Environment("VORN_PACKAGE");
  return WinePath(package.substr(0, package.rfind('/') + 1) + name);
}

// "3.04" or "3.4.0.0" as Windows Installer and the loader compare versions:
// up to four numbers, each read as a number, missing ones zero.
std::string FourPartVersion(const std::string& text) {
  unsigned part[4] = {};
  std::sscanf(text.c_str(), "%u.%u.%u.%u", &part[0], &part[1], &part[2], &part[3]);
  return std::to_string(part[0]) + "." + std::to_string(part[1]) + "." + std::to_string(part[2]) + "." +
         std::to_string(part[3]);
}

// Returns the first column of the first row. A failed open or query is recorded as a test failure
// and returns an empty string, so the calling test goes on running.
std::string PackageQuery(const std::string& package, const std::string& sql) {
  UniqueMsiHandle database, view, record;
  if (::MsiOpenDatabaseA(package.c_str(), MSIDBOPEN_READONLY, database.Put()) != ERROR_SUCCESS) {
    ADD_FAILURE() << "cannot open " << package;
    return {};
  }
  // The order matters: a view has to be executed before it can be fetched from. A query that
  // matches no row makes the fetch return something other than ERROR_SUCCESS, so it ends up here
  // too.
  if (::MsiDatabaseOpenViewA(database.Get(), sql.c_str(), view.Put()) != ERROR_SUCCESS ||
      ::MsiViewExecute(view.Get(), 0) != ERROR_SUCCESS || ::MsiViewFetch(view.Get(), record.Put()) != ERROR_SUCCESS) {
    ADD_FAILURE() << sql << " found nothing in " << package;
    return {};
  }
  char value[128] = "";
  // On input the length counts the terminating null, so a value of up to 127 characters fits; a
  // longer one fails the expectation below.
  DWORD length = sizeof value;
  EXPECT_EQ(::MsiRecordGetStringA(record.Get(), 1, value, &length), static_cast<UINT>(ERROR_SUCCESS));
  return value;
}

std::string Property(const std::string& package, const char* name) {
  // The backquotes mark identifiers, needed as Property names both the table and its key column.
  // The name goes into the quoted literal unchanged, so it must not contain a single quote.
  return PackageQuery(package, std::string("SELECT `Value` FROM `Property` WHERE `Property` = '") + name + "'");
}

// The package code is kept in the summary information stream and not in the Property table, so
// PackageQuery can't reach it. The update count of 0 opens the stream for reading only.
std::string PackageCode(const std::string& package) {
  UniqueMsiHandle database, summary;
  if (::MsiOpenDatabaseA(package.c_str(), MSIDBOPEN_READONLY, database.Put()) != ERROR_SUCCESS ||
      ::MsiGetSummaryInformationA(database.Get(), nullptr, 0, summary.Put()) != ERROR_SUCCESS) {
    ADD_FAILURE() << "no summary information in " << package;
    return {};
  }
  UINT type = 0;
  INT number = 0;
  FILETIME time{};
  char value[64] = "";
  DWORD length = sizeof value;
  EXPECT_EQ(::MsiSummaryInfoGetPropertyA(summary.Get(), 9 /* PID_REVNUMBER */, &type, &number, &time, value, &length),
            static_cast<UINT>(ERROR_SUCCESS));
  return value;
}

struct VersionResource {
  std::string fixedFileVersion, fixedProductVersion, fileVersionText, productVersionText;
};

VersionResource ReadVersionResource(const std::string& path) {
  VersionResource result;
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &ignored);
  // VerQueryValueA hands out pointers into this block, so it must stay alive and unchanged until
  // the last text has been copied.
  std::string block(size, '\0');
  if (size == 0 || !::GetFileVersionInfoA(path.c_str(), 0, size, block.data())) {
    ADD_FAILURE() << "no version resource in " << path;
    return result;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
    auto four = [](DWORD ms, DWORD ls) {
      return std::to_string(HIWORD(ms)) + "." + std::to_string(LOWORD(ms)) + "." + std::to_string(HIWORD(ls)) + "." +
             std::to_string(LOWORD(ls));
    };
    result.fixedFileVersion = four(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    result.fixedProductVersion = four(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
  }
  auto text = [&](const char* name) {
    char* value = nullptr;
    UINT chars = 0;
    // Strings are looked up under this one language and code page key only; under any other key
    // they count as absent and the text stays empty.
    const std::string query = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!::VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars) || !value)
      return std::string();
    return std::string(value, ::strnlen(value, chars));
  };
  result.fileVersionText = text("FileVersion");
  result.productVersionText = text("ProductVersion");
  return result;
}

// The program's own manifest (resource 1 of type RT_MANIFEST), read without running it.
std::string Manifest(const std::string& path) {
  HMODULE module = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) {
    ADD_FAILURE() << "cannot load " << path << " as data: " << ::GetLastError();
    return {};
  }
  std::string manifest;
  if (HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
    if (const void* data = ::LockResource(::LoadResource(module, found))) {
      // Resource data has no terminating null, so its size comes from SizeofResource. The copy has
      // to be made before FreeLibrary unmaps the data.
      manifest.assign(static_cast<const char*>(data), ::SizeofResource(module, found));
    }
  }
  ::FreeLibrary(module);
  EXPECT_FALSE(manifest.empty()) << "no manifest in " << path;
  return manifest;
}

// The version of the manifest's own assemblyIdentity: the first one, before
// any dependency's.
std::string ManifestVersion(const std::string& manifest) {
  std::smatch match;
  // [^>]* keeps the match inside a single tag, even one spread over several lines, so the version
  // in the XML declaration is not picked up.
  const std::regex identity(R"re(<assemblyIdentity\b[^>]*\bversion="([^"]*)")re");
  return std::regex_search(manifest, match, identity) ? match[1].str() : std::string();
}

class ProgramVersions : public ::testing::TestWithParam<const char*> {};

TEST_P(ProgramVersions, VersionResourceManifestAndPackageAgree) {
  const std::string program = BuildFile(GetParam());
  const std::string package = WinePath(Environment("VORN_PACKAGE"));
  const std::string productVersion = Property(package, "ProductVersion");
  ASSERT_FALSE(productVersion.empty());
  const std::string expected = FourPartVersion(productVersion);

  const VersionResource resource = ReadVersionResource(program);
  EXPECT_EQ(resource.fixedFileVersion, expected);
  EXPECT_EQ(resource.fixedProductVersion, expected);
  EXPECT_EQ(resource.fileVersionText, productVersion);
  EXPECT_EQ(resource.productVersionText, productVersion);
  EXPECT_EQ(ManifestVersion(Manifest(program)), expected);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ProgramVersions, ::testing::Values("VORNConfig.exe", "vornctl.exe"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // Test names may not contain the dot of ".exe", hence the separate
                           // names. Every index but 0 yields "vornctl", so a third program needs a
                           // name of its own here, as duplicates are rejected.
                           return info.index == 0 ? std::string("VORNConfig") : std::string("vornctl");
                         });

// Each version gets its own ProductCode (a major upgrade needs that), and each
// package its own package code.
TEST(PackageCodes, AnotherVersionHasAnotherProductCodeAndPackageCode) {
  const std::string package = WinePath(Environment("VORN_PACKAGE"));
  const std::string previous = WinePath(Environment("VORN_PREVIOUS_PACKAGE"));
  // regex_match needs the whole string to fit: braces included, and upper-case hex digits only.
  const std::regex guid(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})");
  const std::string productCode = Property(package, "ProductCode");
  const std::string packageCode = PackageCode(package);
  EXPECT_TRUE(std::regex_match(productCode, guid)) << productCode;
  EXPECT_TRUE(std::regex_match(packageCode, guid)) << packageCode;
  // Makes sure the two packages really are different versions; otherwise differing codes would say
  // nothing about a version change.
  EXPECT_NE(Property(previous, "ProductVersion"), Property(package, "ProductVersion"));
  EXPECT_NE(Property(previous, "ProductCode"), productCode);
  EXPECT_NE(PackageCode(previous), packageCode);
  EXPECT_NE(packageCode, productCode);
}

}  // namespace
}  // namespace vorn::testing
