// Any text as the package's record or a rollback's data: the decoder stays
// inside it, takes only the encoder's exact form (what it accepts encodes
// back to the same bytes), and what it accepts rebuilt over the package's
// places names none but those.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "installer/machine_state.h"
#include "installer/machine_state_text.h"

namespace {

using vorn::installer::KeyRole;
using vorn::installer::MachinePlaces;
using vorn::installer::RegistryView;

const MachinePlaces& Known() {
  static const MachinePlaces places = [] {
    MachinePlaces known;
    known.ownedKeys = {{RegistryView::Bits32, "Software\\Zandor Instruments\\VORN Package"}};
    known.parents = {{RegistryView::Bits64, "Software\\PassThruSupport.04.04"}};
    known.containers = {{RegistryView::Bits32, "Software\\Zandor Instruments"}};
    known.entries = {{"C:\\windows\\j2534VORN32.INI", "DefaultDirectory", "PresentPath"}};
    return known;
  }();
  return places;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto decoded = vorn::installer::Decode(text);
  if (!decoded) return 0;
  if (vorn::installer::Encode(*decoded) != text) __builtin_trap();
  std::string refused;
  const auto rebuilt = vorn::installer::OnlyKnownPlaces(*decoded, Known(), refused);
  if (!rebuilt) {
    if (refused.empty()) __builtin_trap();
    return 0;
  }
  if (rebuilt->keys.size() != decoded->keys.size() || rebuilt->entries.size() != decoded->entries.size()) {
    __builtin_trap();
  }
  const std::string parent = Known().parents[0].path + "\\";
  for (const auto& key : rebuilt->keys) {
    const bool below = key.role == KeyRole::Owned && key.view == Known().parents[0].view &&
                       key.path.compare(0, parent.size(), parent) == 0 &&
                       key.path.find('\\', parent.size()) == std::string::npos;
    const bool named = key.path == Known().ownedKeys[0].path || key.path == Known().parents[0].path ||
                       key.path == Known().containers[0].path;
    if (!below && !named) __builtin_trap();
  }
  for (const auto& entry : rebuilt->entries) {
    if (entry.file != Known().entries[0].file || entry.key != Known().entries[0].key) __builtin_trap();
  }
  return 0;
}
