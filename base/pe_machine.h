#pragma once
// The machine a PE image is built for, from the first bytes of the file: what
// decides whether a driver library can load into a 32-bit or a 64-bit client.
// Portable and bounded: only the bytes handed in are read, whatever the
// header's offsets claim.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

// Enough for the headers of every library a linker writes (they start within
// the first few hundred bytes); a header further out is reported, not sought.
inline constexpr std::size_t kPeMachineReadSize = 4096;

// COFF machine codes.
inline constexpr std::uint16_t kPeMachineI386 = 0x014C;
inline constexpr std::uint16_t kPeMachineX64 = 0x8664;

enum class PeMachine { I386, X64, Other, NotPe };

// Why bytes are not read as a PE image.
enum class PeRejection {
  None,
  ShorterThanDosHeader,  // fewer bytes than the 64-byte DOS header
  NoMzSignature,         // the file does not start with "MZ"
  NegativeHeaderOffset,  // e_lfanew, a signed 32-bit field, is below zero
  HeaderOffsetPastData,  // signature and file header do not fit in the bytes given
  NoPeSignature,         // no "PE\0\0" where e_lfanew points
};

struct PeMachineReading {
  PeMachine machine = PeMachine::NotPe;
  // The file header's machine field, when there is a file header.
  std::uint16_t code = 0;
  PeRejection rejection = PeRejection::None;
};

PeMachineReading ReadPeMachine(const std::uint8_t* data, std::size_t size);

// "i386", "x64", "machine 0x01C4" (other), or the rejection as words.
std::string DescribePeMachine(const PeMachineReading& reading);
std::string_view PeRejectionText(PeRejection rejection);

}  // namespace vorn
