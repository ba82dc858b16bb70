// The program's resources as Windows loads them from a linked executable:
// what the build generated (strip, icon) and what the dialogs rest on.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "resources/resource.h"

namespace {

// A null name gives the running executable's own module, so the tests read what was linked into
// this test program.
HINSTANCE Module() { return ::GetModuleHandleA(nullptr); }

// Copies a resource out with its exact size, so zero bytes inside it survive. A missing resource
// gives an empty string. The loaded data belongs to the module and is not freed.
std::string ResourceBytes(LPCSTR name, LPCSTR type) {
  HRSRC found = ::FindResourceA(Module(), name, type);
  if (!found) return {};
  const void* data = ::LockResource(::LoadResource(Module(), found));
  return data ? std::string(static_cast<const char*>(data), ::SizeofResource(Module(), found)) : std::string();
}

TEST(Resources, AboutStringLoads) {
  char text[32] = {};
  // The return value is the length without the terminator, and 0 when the string is missing, which
  // makes the comparison fail on empty text.
  const int length = ::LoadStringA(Module(), IDS_ABOUTBOX, text, sizeof text);
  EXPECT_EQ(std::string(text, length > 0 ? length : 0), "&About");
}

TEST(Resources, StripIsGreenLinesOverABlueBand) {
  // LR_CREATEDIBSECTION keeps the bitmap's own colour format instead of converting it to the
  // display's, so the depth and pixel checks below see the stored image.
  HBITMAP strip = static_cast<HBITMAP>(
      ::LoadImageA(Module(), MAKEINTRESOURCEA(IDB_STRIP), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_NE(strip, nullptr);
  DIBSECTION dib{};
  // GetObject fills a whole DIBSECTION only for a DIB section; for an ordinary bitmap it returns a
  // smaller size.
  ASSERT_EQ(::GetObjectA(strip, sizeof dib, &dib), static_cast<int>(sizeof dib));
  EXPECT_EQ(dib.dsBm.bmWidth, 993);
  EXPECT_EQ(dib.dsBm.bmHeight, 17);
  EXPECT_EQ(dib.dsBm.bmBitsPixel, 24);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, strip);
  // Samples the first, middle and last columns of the 993. GetPixel counts rows from the top,
  // however the bitmap stores them.
  for (int x : {0, 496, 992}) {
    for (int y = 0; y < 17; ++y) {
      const COLORREF expected = y == 0 ? RGB(0, 144, 27) : y == 1 ? RGB(11, 149, 37) : RGB(17, 47, 104);
      EXPECT_EQ(::GetPixel(dc, x, y), expected) << "pixel " << x << "," << y;
    }
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(strip);
}

TEST(Resources, IconHasItsFiveSizesTheLargestAsPng) {
#pragma pack(push, 2)
  // Packing to 2 bytes makes this the 14-byte entry stored in the resource. With default alignment
  // the trailing WORD would be padded and the structure would take 16 bytes, shifting each entry
  // after the first.
  struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
  };
#pragma pack(pop)
  const std::string group = ResourceBytes(MAKEINTRESOURCEA(IDR_MAINFRAME), RT_GROUP_ICON);
  // A 6-byte header of three WORDs comes first, with the image count in the last one at offset 4.
  // Five entries therefore make 6 + 5 * 14 = 76 bytes.
  ASSERT_GE(group.size(), 6u);
  WORD count = 0;
  std::memcpy(&count, group.data() + 4, sizeof count);
  ASSERT_EQ(group.size(), 6 + count * sizeof(GroupEntry));
  std::set<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    GroupEntry entry;
    // Copied rather than cast, since the bytes of a string carry no promise of alignment for the
    // structure.
    std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
    sizes.insert(entry.width);
    // The group holds only descriptions; each image is a separate RT_ICON resource found through
    // the entry's id.
    const std::string image = ResourceBytes(MAKEINTRESOURCEA(entry.id), RT_ICON);
    EXPECT_EQ(image.size(), entry.bytes);
    // The equality works both ways: the 128 image must start with the PNG signature, and the
    // smaller ones must not.
    EXPECT_EQ(image.compare(0, 4, "\x89PNG") == 0, entry.width == 128) << "image of " << int(entry.width);
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 64, 128}));
  for (int size : {16, 32}) {
    HICON icon = static_cast<HICON>(::LoadImageA(Module(), MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON, size, size, 0));
    EXPECT_NE(icon, nullptr) << size;
    if (icon) ::DestroyIcon(icon);
  }
}

// FALSE leaves each message to the default dialog handling, so a window shows what its template
// alone produces.
INT_PTR CALLBACK InertDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// A template's window, created without running it.
struct TemplateWindow {
  explicit TemplateWindow(int id)
      : hwnd(::CreateDialogParamA(Module(), MAKEINTRESOURCEA(id), nullptr, &InertDialogProc, 0)) {}
  // Runs also when a failed ASSERT returns early from a test, so the window does not outlive it.
  ~TemplateWindow() {
    if (hwnd) ::DestroyWindow(hwnd);
  }
  // Null when the dialog could not be created, so tests assert on it before use.
  HWND hwnd;
};

TEST(Resources, EveryDialogShowsTheStrip) {
  for (int id : {IDD_ABOUTBOX, IDD_VORNCONFIG_DIALOG, IDD_LOG_CONFIG, IDD_PS_CONFIG}) {
    TemplateWindow dialog(id);
    ASSERT_NE(dialog.hwnd, nullptr) << "dialog " << id;
    HBITMAP shown = nullptr;
    for (HWND child = ::GetWindow(dialog.hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      // The low style bits hold a static control's type; the mask drops the other style flags
      // before the comparison.
      if ((::GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) {
        // The bitmap stays with its control, so it is measured here but not deleted.
        shown = reinterpret_cast<HBITMAP>(::SendMessageA(child, STM_GETIMAGE, IMAGE_BITMAP, 0));
      }
    }
    BITMAP bitmap{};
    ASSERT_NE(shown, nullptr) << "dialog " << id;
    ::GetObjectA(shown, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, 993) << "dialog " << id;
  }
}

TEST(Resources, MainDialogTemplateKeepsItsAnsiTextAndExtendedStyles) {
  // The ANSI calls below convert text through the system code page, so the expected byte for the
  // micro sign holds only under 1252.
  ASSERT_EQ(::GetACP(), 1252u) << "the texts are Windows-1252";
  TemplateWindow dialog(IDD_VORNCONFIG_DIALOG);
  ASSERT_NE(dialog.hwnd, nullptr);
  const LONG_PTR exStyle = ::GetWindowLongPtrA(dialog.hwnd, GWL_EXSTYLE);
  EXPECT_EQ(exStyle & (WS_EX_TOPMOST | WS_EX_APPWINDOW), WS_EX_TOPMOST | WS_EX_APPWINDOW);
  std::string label;
  for (HWND child = ::GetWindow(dialog.hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    char text[64] = {};
    const int length = ::GetWindowTextA(child, text, sizeof text);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (std::string(text, length).rfind("Timestamp", 0) == 0) label.assign(text, length);
  }
  EXPECT_EQ(label, "Timestamp Resolution \xB5s");
}

TEST(Resources, VersionNamesTheProduct) {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(path, &ignored);
  ASSERT_GT(size, 0u);
  std::string block(size, '\0');
  ASSERT_TRUE(::GetFileVersionInfoA(path, 0, size, block.data()));
  // Looks up one string of the version block, and gives empty text when it is absent. The pointer
  // it receives points into the block, so the result is copied out.
  auto text = [&](const char* name) {
    char* value = nullptr;
    UINT length = 0;
    const std::string query = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!::VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
      return std::string();
    // Stops at the terminator, which the reported length may include.
    return std::string(value, ::strnlen(value, length));
  };
  EXPECT_EQ(text("ProductVersion"), "3.04");
  EXPECT_EQ(text("FileVersion"), "3.04");
  EXPECT_EQ(text("CompanyName"), "Zandor Instruments");
  EXPECT_EQ(text("OriginalFilename"), "VORNConfig.exe");
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // The high word is the major number and the low word the minor one, so 3.04 is stored as 3 and
  // 4.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00030004u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00030004u);
}

TEST(Resources, ManifestAsksForAdministratorAndDpiAwareness) {
  // Type 24 is RT_MANIFEST, and id 1 is the one Windows reads for an executable's own process.
  const std::string manifest = ResourceBytes(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos);
  EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos);
  EXPECT_NE(manifest.find("<dpiAware"), std::string::npos);
  EXPECT_NE(manifest.find("processorArchitecture=\"*\""), std::string::npos);
}

TEST(Resources, ManifestNamesWindows7To11AndCommonControls6) {
  const std::string manifest = ResourceBytes(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  for (const char* system : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",     // Windows 7
                             "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",     // Windows 8
                             "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",     // Windows 8.1
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {  // Windows 10 and 11
    EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + system + "\"/>"), std::string::npos) << system;
  }
  const size_t dependency = manifest.find("<dependentAssembly>");
  ASSERT_NE(dependency, std::string::npos);
  // Cuts out the dependency block, so that a name or version in the manifest's other elements
  // cannot satisfy the checks below.
  const std::string assembly = manifest.substr(dependency, manifest.find("</dependentAssembly>") - dependency);
  for (const char* attribute :
       {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"", "publicKeyToken=\"6595b64144ccf1df\""}) {
    EXPECT_NE(assembly.find(attribute), std::string::npos) << attribute;
  }
}

// The manifest is in force: the loader made its activation context, so
// comctl32 comes from the side-by-side store's common controls 6, not from
// the system folder's version 5.
TEST(Resources, CommonControls6AreTheOnesLoaded) {
  HMODULE controls = ::LoadLibraryA("comctl32.dll");
  ASSERT_NE(controls, nullptr);
  char path[MAX_PATH] = {};
  ASSERT_GT(::GetModuleFileNameA(controls, path, MAX_PATH), 0u);
  std::string lower(path);
  // Path case can vary, so the search runs on lower case. The unsigned cast matters because
  // tolower is undefined for negative char values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(lower.find("\\winsxs\\"), std::string::npos) << path;
  EXPECT_NE(lower.find("microsoft.windows.common-controls_6595b64144ccf1df_6."), std::string::npos) << path;
}

}  // namespace
