#pragma once
// Version resources through version.dll.

#include "store/product_version.h"

namespace vorn {

class Win32FileVersions final : public FileVersions {
 public:
  std::optional<FileVersionInfo> Read(const std::string& path) override;
};

}  // namespace vorn
