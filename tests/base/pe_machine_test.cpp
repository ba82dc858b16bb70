// The PE machine reader on built headers (well-formed, truncated, hostile)
// and on real libraries from both mingw compilers. Every case hands the
// reader a heap buffer of exactly its size, so that a read past it is caught
// by the sanitizers of the native build.

#include "base/pe_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vorn::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the low byte first, as PE fields are laid out: 0xAA64 becomes 64 AA. The buffer grows
// when the two bytes do not fit and is never shortened.
void PutU16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  if (bytes.size() < at + 2) bytes.resize(at + 2);
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The low half goes first, so 0x80000000 is stored as 00 00 00 80.
void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  PutU16(bytes, at, static_cast<std::uint16_t>(value));
  PutU16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// "MZ", e_lfanew, and at that offset "PE\0\0" and a 20-byte file header
// naming `machine`; `size` bytes in all (at least enough for the header).
Bytes Image(std::uint32_t headerOffset, std::uint16_t machine, std::size_t size = 0) {
  // 64 bytes are a whole DOS header; e_lfanew at 0x3C fills its last four.
  Bytes bytes(64, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  PutU32(bytes, 0x3C, headerOffset);
  // 24 is the 4-byte signature plus the 20-byte file header. An offset of 0x80 gives 152 bytes in
  // all; an offset of 4 ends at 28, so the buffer keeps its 64.
  const std::size_t end = headerOffset + 24;
  if (bytes.size() < end) bytes.resize(end);
  bytes[headerOffset] = 'P';
  bytes[headerOffset + 1] = 'E';
  bytes[headerOffset + 2] = 0;
  bytes[headerOffset + 3] = 0;
  // The machine is the file header's first field, directly behind the signature.
  PutU16(bytes, headerOffset + 4, machine);
  // Done last so that it can cut into a finished header: 63 takes the last byte off the DOS
  // header, and 0x80 + 23 the last byte off the file header. Zero keeps the natural size.
  if (size != 0) bytes.resize(size);
  return bytes;
}

// Works on a copy, so the shared i386 image stays intact for the other cases; at() throws if a
// case names a byte outside the image.
Bytes With(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

// Moves only the pointer: the signature and file header stay where Image put them, so the new
// offset usually leads to something else or nowhere.
Bytes WithHeaderOffset(Bytes bytes, std::uint32_t offset) {
  PutU32(bytes, 0x3C, offset);
  return bytes;
}

PeMachineReading Read(const Bytes& bytes) {
  // A copy of exactly the bytes: nothing readable lies beyond it.
  auto copy = std::make_unique<std::uint8_t[]>(bytes.size() == 0 ? 1 : bytes.size());
  std::copy(bytes.begin(), bytes.end(), copy.get());
  // An empty input is handed over as null with size 0, so the reader must check the size before it
  // touches the data.
  return ReadPeMachine(bytes.empty() ? nullptr : copy.get(), bytes.size());
}

// The code is the raw machine number, which is kept even for machines reported as Other; a
// rejected input is expected to give 0.
struct Case {
  const char* title;
  Bytes bytes;
  PeMachine machine;
  std::uint16_t code;
  PeRejection rejection;
};

TEST(ReadPeMachine, WellFormedTruncatedAndHostileHeaders) {
  const Bytes i386 = Image(0x80, kPeMachineI386);
  // The i386 image is 152 bytes long, so offsets 152 and 153 lie past its data, while 151 bytes
  // leave the file header one short. Offsets with the top bit set count as negative because
  // e_lfanew is signed. The cases changing byte 0x80 or 0x83 hit the first and last byte of the
  // signature, and offset 0 is in range but finds "MZ" there.
  const Case cases[] = {
      {"i386", i386, PeMachine::I386, kPeMachineI386, PeRejection::None},
      {"x64", Image(0x80, kPeMachineX64), PeMachine::X64, kPeMachineX64, PeRejection::None},
      {"ARM64 is another machine", Image(0x80, 0xAA64), PeMachine::Other, 0xAA64, PeRejection::None},
      {"machine 0", Image(0x80, 0), PeMachine::Other, 0, PeRejection::None},
      {"header ending exactly at the last byte", Image(0x80, kPeMachineX64, 0x80 + 24), PeMachine::X64, kPeMachineX64,
       PeRejection::None},
      {"header inside the DOS header (e_lfanew 4)", Image(4, kPeMachineI386), PeMachine::I386, kPeMachineI386,
       PeRejection::None},
      {"header at the read limit's edge", Image(kPeMachineReadSize - 24, kPeMachineX64), PeMachine::X64, kPeMachineX64,
       PeRejection::None},
      {"nothing", Bytes{}, PeMachine::NotPe, 0, PeRejection::ShorterThanDosHeader},
      {"\"MZ\" alone", Bytes{'M', 'Z'}, PeMachine::NotPe, 0, PeRejection::ShorterThanDosHeader},
      {"63 bytes", Image(0x80, kPeMachineI386, 63), PeMachine::NotPe, 0, PeRejection::ShorterThanDosHeader},
      {"\"ZM\"", With(i386, 0, 'Z'), PeMachine::NotPe, 0, PeRejection::NoMzSignature},
      {"text file", Bytes(200, 'a'), PeMachine::NotPe, 0, PeRejection::NoMzSignature},
      {"e_lfanew -1", WithHeaderOffset(i386, 0xFFFFFFFFu), PeMachine::NotPe, 0, PeRejection::NegativeHeaderOffset},
      {"e_lfanew INT_MIN", WithHeaderOffset(i386, 0x80000000u), PeMachine::NotPe, 0, PeRejection::NegativeHeaderOffset},
      {"e_lfanew INT_MAX", WithHeaderOffset(i386, 0x7FFFFFFFu), PeMachine::NotPe, 0, PeRejection::HeaderOffsetPastData},
      {"e_lfanew at the end", WithHeaderOffset(i386, static_cast<std::uint32_t>(i386.size())), PeMachine::NotPe, 0,
       PeRejection::HeaderOffsetPastData},
      {"e_lfanew one past the end", WithHeaderOffset(i386, static_cast<std::uint32_t>(i386.size() + 1)),
       PeMachine::NotPe, 0, PeRejection::HeaderOffsetPastData},
      {"file header one byte short", Image(0x80, kPeMachineI386, 0x80 + 23), PeMachine::NotPe, 0,
       PeRejection::HeaderOffsetPastData},
      {"signature only", Image(0x80, kPeMachineI386, 0x80 + 4), PeMachine::NotPe, 0, PeRejection::HeaderOffsetPastData},
      {"header beyond the bytes a caller reads", Image(kPeMachineReadSize, kPeMachineX64, kPeMachineReadSize),
       PeMachine::NotPe, 0, PeRejection::HeaderOffsetPastData},
      {"e_lfanew 0 points at \"MZ\"", WithHeaderOffset(i386, 0), PeMachine::NotPe, 0, PeRejection::NoPeSignature},
      {"\"PE\\0\\1\"", With(i386, 0x83, 1), PeMachine::NotPe, 0, PeRejection::NoPeSignature},
      {"\"pe\\0\\0\"", With(i386, 0x80, 'p'), PeMachine::NotPe, 0, PeRejection::NoPeSignature},
      {"\"NE\" image", With(i386, 0x80, 'N'), PeMachine::NotPe, 0, PeRejection::NoPeSignature},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const PeMachineReading reading = Read(c.bytes);
    EXPECT_EQ(reading.machine, c.machine);
    EXPECT_EQ(reading.code, c.code);
    EXPECT_EQ(reading.rejection, c.rejection);
  }
}

TEST(ReadPeMachine, EveryTruncationOfAnImageIsRejectedUntilTheFileHeaderIsWhole) {
  // 0x40 puts the header directly behind the DOS header; the other two leave a gap for the cut to
  // fall into.
  for (std::uint32_t offset : {0x40u, 0x80u, 0xF8u}) {
    // The 64 bytes from the offset hold the 24 header bytes and 40 more, so sizes beyond the first
    // accepted one are tried as well. For offset 0x40, sizes 0 to 63 lack a DOS header, 64 to 87
    // lack part of the PE header, and 88 to 128 are accepted.
    const Bytes whole = Image(offset, kPeMachineX64, offset + 64);
    for (std::size_t size = 0; size <= whole.size(); ++size) {
      SCOPED_TRACE("offset " + std::to_string(offset) + ", " + std::to_string(size) + " bytes");
      const PeMachineReading reading = Read(Bytes(whole.begin(), whole.begin() + static_cast<long>(size)));
      if (size >= offset + 24u) {
        EXPECT_EQ(reading.machine, PeMachine::X64);
      } else {
        EXPECT_EQ(reading.machine, PeMachine::NotPe);
        EXPECT_EQ(reading.rejection, size < 64 ? PeRejection::ShorterThanDosHeader : PeRejection::HeaderOffsetPastData);
      }
    }
  }
}

// A machine without a name is shown as four hex digits, and a rejected input gives its reason in
// parentheses.
TEST(DescribePeMachine, NamesTheMachineOrWhyItIsNone) {
  EXPECT_EQ(DescribePeMachine(Read(Image(0x80, kPeMachineI386))), "i386");
  EXPECT_EQ(DescribePeMachine(Read(Image(0x80, kPeMachineX64))), "x64");
  EXPECT_EQ(DescribePeMachine(Read(Image(0x80, 0x01C4))), "machine 0x01C4");
  EXPECT_EQ(DescribePeMachine(Read(Bytes(10, 0))), "not a PE image (shorter than a DOS header)");
  EXPECT_EQ(DescribePeMachine(Read(WithHeaderOffset(Image(0x80, 0), 0x90000000u))),
            "not a PE image (negative PE header offset)");
}

#ifdef VORN_PE_SAMPLES_DIR
// Libraries the two mingw linkers wrote (tests/store/CMakeLists.txt), read as
// a caller would: the first kPeMachineReadSize bytes of the file.
Bytes FileStart(const std::string& name) {
#ifdef _WIN32
  const std::string path = "Z:" VORN_PE_SAMPLES_DIR "/" + name;  // Wine's drive for the Unix root
#else
  const std::string path = VORN_PE_SAMPLES_DIR "/" + name;
#endif
  // Binary mode matters on Windows, where text mode would translate line ends and could stop early
  // at a 0x1A byte.
  std::ifstream file(path, std::ios::binary);
  Bytes bytes(kPeMachineReadSize);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Keeps only what was read: a file shorter than the buffer gives its own length, and one that
  // cannot be opened gives an empty result.
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

TEST(ReadPeMachine, LibrariesOfBothLinkers) {
  const Bytes library32 = FileStart("pe_sample_i686.dll");
  const Bytes library64 = FileStart("pe_sample_x86_64.dll");
  // Stops the test here when a sample is missing; otherwise the reader would report an empty input
  // as no PE image and hide the real cause.
  ASSERT_FALSE(library32.empty());
  ASSERT_FALSE(library64.empty());
  EXPECT_EQ(Read(library32).machine, PeMachine::I386);
  EXPECT_EQ(Read(library64).machine, PeMachine::X64);
}
#endif

}  // namespace
}  // namespace vorn::testing
