#pragma once
// The owner of a handle Windows Installer hands out: a record, a database, a view.

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include "base/unique_handle.h"

namespace vorn {

struct MsiHandleTraits {
  using Handle = MSIHANDLE;
  static Handle Invalid() { return 0; }
  static void Close(Handle handle) { ::MsiCloseHandle(handle); }
};
using UniqueMsiHandle = UniqueHandle<MsiHandleTraits>;

}  // namespace vorn
