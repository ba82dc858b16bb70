#pragma once
// A read cursor over received bytes that cannot move past their end: every
// read either succeeds whole or fails and leaves the cursor where it was.

#include <cstddef>
#include <cstdint>

namespace vorn {

// Big-endian, as every DNS field is.
inline std::uint16_t BigEndianU16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

class ByteCursor {
 public:
  ByteCursor() = default;
  ByteCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t Offset() const { return offset_; }
  std::size_t Remaining() const { return size_ - offset_; }

  [[nodiscard]] bool ReadU8(std::uint8_t* value) {
    if (Remaining() < 1) return false;
    *value = data_[offset_++];
    return true;
  }

  [[nodiscard]] bool ReadU16(std::uint16_t* value) {
    if (Remaining() < 2) return false;
    *value = BigEndianU16(data_ + offset_);
    offset_ += 2;
    return true;
  }

  // Points *bytes at the next `count` bytes and moves past them.
  [[nodiscard]] bool ReadBytes(std::size_t count, const std::uint8_t** bytes) {
    if (Remaining() < count) return false;
    *bytes = data_ + offset_;
    offset_ += count;
    return true;
  }

  [[nodiscard]] bool Skip(std::size_t count) {
    const std::uint8_t* ignored = nullptr;
    return ReadBytes(count, &ignored);
  }

  // Hands the next `count` bytes out as a cursor of their own and moves past them.
  [[nodiscard]] bool Split(std::size_t count, ByteCursor* part) {
    const std::uint8_t* bytes = nullptr;
    if (!ReadBytes(count, &bytes)) return false;
    *part = ByteCursor(bytes, count);
    return true;
  }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t offset_ = 0;
};

}  // namespace vorn
