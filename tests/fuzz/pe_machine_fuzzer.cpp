// Any file start: the PE machine reader stays inside it, and what it returns
// agrees with the header it claims to have read.

#include <cstddef>
#include <cstdint>

#include "base/pe_machine.h"

namespace {

std::uint32_t HeaderOffset(const std::uint8_t* data) {
  return static_cast<std::uint32_t>(data[0x3C]) | (static_cast<std::uint32_t>(data[0x3D]) << 8) |
         (static_cast<std::uint32_t>(data[0x3E]) << 16) | (static_cast<std::uint32_t>(data[0x3F]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vorn::PeMachineReading reading = vorn::ReadPeMachine(data, size);
  const bool isPe = reading.machine != vorn::PeMachine::NotPe;
  if (isPe != (reading.rejection == vorn::PeRejection::None)) __builtin_trap();
  if (vorn::DescribePeMachine(reading).empty()) __builtin_trap();
  if (!isPe) {
    if (reading.code != 0) __builtin_trap();
    return 0;
  }
  // A machine was read: the signature and the file header lie inside the input.
  if (size < 64) __builtin_trap();
  const std::uint32_t offset = HeaderOffset(data);
  if (offset > size || size - offset < 24) __builtin_trap();
  const std::uint16_t code = static_cast<std::uint16_t>(data[offset + 4] | (data[offset + 5] << 8));
  if (code != reading.code) __builtin_trap();
  if ((reading.machine == vorn::PeMachine::I386) != (code == vorn::kPeMachineI386)) __builtin_trap();
  if ((reading.machine == vorn::PeMachine::X64) != (code == vorn::kPeMachineX64)) __builtin_trap();
  // The bytes after the file header (or the DOS header, when it ends later)
  // do not change what it says.
  const std::size_t needed = offset + 24 < 64 ? 64 : offset + 24;
  const vorn::PeMachineReading shortest = vorn::ReadPeMachine(data, needed);
  if (shortest.machine != reading.machine || shortest.code != reading.code) __builtin_trap();
  return 0;
}
