#pragma once
// The four registrations: one per J2534 API version and registry view. They
// differ only in the data below; every registration operation is written once
// over this descriptor.

#include <iterator>
#include <vector>

#include "store/registry.h"
#include "store/registry_layout.h"
#include "store/settings_files.h"

namespace vorn {

enum class ApiVersion { V0404, V0500 };

// The open device keys, one slot per registration. A slot may hold no usable
// key after a failure; every use of it then fails quietly.
struct RegistrationKeys {
  RegKey Key0404;        // API 04.04, 32-bit view
  RegKey Key0500;        // API 05.00, 32-bit view
  RegKey Key0404View64;  // API 04.04, 64-bit view (64-bit Windows only)
  RegKey Key0500View64;  // API 05.00, 64-bit view (64-bit Windows only)
};

struct RegistrationVariant {
  ApiVersion api;
  RegView view;
  const char* apiVersionText;      // "04.04" or "05.00"
  const char* parentPath;          // under HKEY_LOCAL_MACHINE
  const char* devicePath;          // parent path + "\" + device key name
  const char* libraryFile;         // appended to the system directory of the view's bitness
  const char* driverSettingsFile;  // appended to the Windows directory
  RegKey RegistrationKeys::*slot;
};

inline constexpr RegistrationVariant kRegistration0404View32{ApiVersion::V0404,           RegView::Own32,
                                                             layout::kApiVersion0404,     layout::kParent0404,
                                                             layout::kDevicePath0404,     layout::kLibrary0404View32,
                                                             settings::kDriverSettings32, &RegistrationKeys::Key0404};
inline constexpr RegistrationVariant kRegistration0500View32{ApiVersion::V0500,           RegView::Own32,
                                                             layout::kApiVersion0500,     layout::kParent0500,
                                                             layout::kDevicePath0500,     layout::kLibrary0500View32,
                                                             settings::kDriverSettings32, &RegistrationKeys::Key0500};
inline constexpr RegistrationVariant kRegistration0404View64{
    ApiVersion::V0404,       RegView::Native64,          layout::kApiVersion0404,     layout::kParent0404,
    layout::kDevicePath0404, layout::kLibrary0404View64, settings::kDriverSettings64, &RegistrationKeys::Key0404View64};
inline constexpr RegistrationVariant kRegistration0500View64{
    ApiVersion::V0500,       RegView::Native64,          layout::kApiVersion0500,     layout::kParent0500,
    layout::kDevicePath0500, layout::kLibrary0500View64, settings::kDriverSettings64, &RegistrationKeys::Key0500View64};

// The fixed order of every pass over the registrations: the two of the
// program's own view always, the two of the 64-bit view only on 64-bit Windows.
inline constexpr const RegistrationVariant* kOwnViewRegistrations[] = {&kRegistration0404View32,
                                                                       &kRegistration0500View32};
inline constexpr const RegistrationVariant* kView64Registrations[] = {&kRegistration0404View64,
                                                                      &kRegistration0500View64};

// The registrations of a pass in that order, for a caller that asked the
// WOW64 probe (`view64`) itself.
inline std::vector<const RegistrationVariant*> RegistrationsInOrder(bool view64) {
  std::vector<const RegistrationVariant*> variants(std::begin(kOwnViewRegistrations), std::end(kOwnViewRegistrations));
  if (view64) variants.insert(variants.end(), std::begin(kView64Registrations), std::end(kView64Registrations));
  return variants;
}

}  // namespace vorn
