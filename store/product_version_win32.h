#pragma once
// Version resources through version.dll.

#include "store/product_version.h"

namespace vorn {

class Win32FileVersions final : public FileVersions {
 public:
  std::optional<FileVersionInfo> Read(const std::string& path, RegView view) override;
};

}  // namespace vorn
