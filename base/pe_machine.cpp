/*
 * Finds the machine code of a PE image within a bounded run of bytes. ReadPeMachine goes from the
 * DOS header to the PE signature and stops at the first check that fails, naming it in the result.
 * The order matters, since the size checks keep the reads after them inside the data. The text
 * functions turn a result into words and read no image bytes.
 */
#include "base/pe_machine.h"

#include <cstdio>

namespace vorn {
namespace {

constexpr std::size_t kDosHeaderSize = 64;
constexpr std::size_t kHeaderOffsetField = 0x3C;  // e_lfanew
constexpr std::size_t kPeSignatureSize = 4;
constexpr std::size_t kFileHeaderSize = 20;  // IMAGE_FILE_HEADER; Machine comes first

// Little-endian, byte by byte, so `at` needs no alignment: 0x64, 0x86 gives 0x8664.
std::uint16_t ReadU16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

// The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit a
// 32-bit int.
std::uint32_t ReadU32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
         (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

PeMachineReading Rejected(PeRejection why) { return {PeMachine::NotPe, 0, why}; }

}  // namespace

PeMachineReading ReadPeMachine(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < kDosHeaderSize) return Rejected(PeRejection::ShorterThanDosHeader);
  if (data[0] != 'M' || data[1] != 'Z') return Rejected(PeRejection::NoMzSignature);

  const std::uint32_t rawOffset = ReadU32(data + kHeaderOffsetField);
  // The loader reads e_lfanew as a LONG.
  if (rawOffset & 0x80000000u) return Rejected(PeRejection::NegativeHeaderOffset);
  // Signature and file header take 24 bytes: of 4096 bytes given, offset 4072 is the last
  // accepted, while 4073 leaves 23 and is rejected.
  const std::size_t offset = rawOffset;
  // Compared by subtraction: offset + sizes could wrap on a 32-bit size_t.
  if (offset > size || size - offset < kPeSignatureSize + kFileHeaderSize) {
    return Rejected(PeRejection::HeaderOffsetPastData);
  }
  const std::uint8_t* signature = data + offset;
  if (signature[0] != 'P' || signature[1] != 'E' || signature[2] != 0 || signature[3] != 0) {
    return Rejected(PeRejection::NoPeSignature);
  }

  PeMachineReading reading;
  reading.code = ReadU16(signature + kPeSignatureSize);
  switch (reading.code) {
    case kPeMachineI386:
      reading.machine = PeMachine::I386;
      break;
    case kPeMachineX64:
      reading.machine = PeMachine::X64;
      break;
    default:
      // An unlisted machine is still a PE image: the rejection stays None and the code is kept for
      // DescribePeMachine to print.
      reading.machine = PeMachine::Other;
      break;
  }
  return reading;
}

std::string_view PeRejectionText(PeRejection rejection) {
  switch (rejection) {
    case PeRejection::None:
      return "a PE image";
    case PeRejection::ShorterThanDosHeader:
      return "shorter than a DOS header";
    case PeRejection::NoMzSignature:
      return "no MZ signature";
    case PeRejection::NegativeHeaderOffset:
      return "negative PE header offset";
    case PeRejection::HeaderOffsetPastData:
      return "PE header offset past the bytes read";
    case PeRejection::NoPeSignature:
      return "no PE signature at the header offset";
  }
  // Reached only by a value outside the enumeration, as each enumerator returns above.
  return "not a PE image";
}

std::string DescribePeMachine(const PeMachineReading& reading) {
  switch (reading.machine) {
    case PeMachine::I386:
      return "i386";
    case PeMachine::X64:
      return "x64";
    case PeMachine::Other: {
      char text[32];
      std::snprintf(text, sizeof text, "machine 0x%04X", static_cast<unsigned>(reading.code));
      return text;
    }
    case PeMachine::NotPe:
      break;
  }
  return "not a PE image (" + std::string(PeRejectionText(reading.rejection)) + ")";
}

}  // namespace vorn
