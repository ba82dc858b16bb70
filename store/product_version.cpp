#include "store/product_version.h"

namespace vorn {

void ReadProductVersion(FileVersions& versions, const std::string& path, RegView view, std::string& output) {
  const std::optional<FileVersionInfo> info = versions.Read(path, view);
  if (!info) return;
  if (info->productVersion) output = info->productVersion->substr(0, kProductVersionMaxChars);
  // A digit-led text stands, whether it came from the resource or was there before.
  if (!output.empty() && output[0] >= '0' && output[0] <= '9') return;
  if (!info->fileVersion) return;
  const auto& [major, minor, third, fourth] = *info->fileVersion;
  if (major == 0 || minor == 0) return;
  output = std::to_string(major) + "." + std::to_string(minor);
  // All four parts, or three when the third is set but the fourth is not; a zero third drops the fourth.
  if (third != 0) {
    output += "." + std::to_string(third);
    if (fourth != 0) output += "." + std::to_string(fourth);
  }
}

}  // namespace vorn
