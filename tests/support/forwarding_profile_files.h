#pragma once
// Settings files that pass every call to the ones they wrap: the base of the
// test decorators, which override only the calls they watch or change.

#include <cstddef>
#include <string>
#include <string_view>

#include "store/settings_files.h"

namespace vorn::testing {

class ForwardingProfileFiles : public ProfileFiles {
 public:
  explicit ForwardingProfileFiles(ProfileFiles& inner) : inner_(inner) {}

  std::string ReadString(std::string_view section, std::string_view key, std::string_view path,
                         std::size_t capacity) override {
    return inner_.ReadString(section, key, path, capacity);
  }
  WindowsStatus WriteString(std::string_view section, std::string_view key, std::string_view text,
                            std::string_view file) override {
    return inner_.WriteString(section, key, text, file);
  }

 protected:
  ProfileFiles& inner() const { return inner_; }

 private:
  ProfileFiles& inner_;
};

}  // namespace vorn::testing
