/*
 * Owns open registry keys and turns text and numbers into the bytes the registry stores and back.
 * An open or create asks the Registry binding for a raw key, and Own wraps it in a RegKey that
 * closes it later. Each RegKey keeps a pointer to its Registry and uses it until it closes, so the
 * Registry must outlive its open keys. Failures come back as results, and the optional readers
 * reduce them to no value.
 */
#include "store/registry.h"

#include <algorithm>
#include <utility>

namespace vorn {

namespace {

// An owning key for what the binding opened, or the failure as it came.
RegExpected<RegKey> Own(Registry& registry, RegExpected<RawKey> opened) {
  // The failure has to be handled first, because value() throws on a failed result.
  if (!opened.ok()) return {RegKey(), opened.result()};
  return {RegKey(registry, opened.value()), opened.result()};
}

}  // namespace

// The source is left with no key, so its destructor closes nothing and the handle is closed once.
RegKey::RegKey(RegKey&& other) noexcept
    : registry_(std::exchange(other.registry_, nullptr)), key_(std::exchange(other.key_, kNoKey)) {}

RegKey& RegKey::operator=(RegKey&& other) noexcept {
  // Without this test a self-move would close the key it is meant to keep.
  if (this != &other) {
    IgnoreResult(Close(), "the key is replaced; a failed close leaves nothing to do");
    registry_ = std::exchange(other.registry_, nullptr);
    key_ = std::exchange(other.key_, kNoKey);
  }
  return *this;
}

RegKey::~RegKey() { IgnoreResult(Close(), "nothing can be done about a failed close here"); }

RegResult RegKey::Close() {
  if (registry_ == nullptr || key_ == kNoKey) return kRegInvalidHandle;
  const RegResult result = registry_->CloseKey(key_);
  // Cleared even when the close failed, so a later Close or the destructor does not hand the same
  // handle back again.
  key_ = kNoKey;
  return result;
}

std::vector<std::uint8_t> EncodeRegText(std::string_view text) {
  std::vector<std::uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  return data;
}

// 7000 is 0x1B58 and is stored as 58 1B 00 00.
std::vector<std::uint8_t> EncodeRegNumber(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::string TextOf(const std::vector<std::uint8_t>& data) {
  // Without a zero, find returns the end and all bytes are taken; empty data gives an empty
  // string.
  return std::string(data.begin(), std::find(data.begin(), data.end(), std::uint8_t{0}));
}

std::optional<std::uint32_t> NumberOf(const std::vector<std::uint8_t>& data) {
  if (data.size() < 4) return std::nullopt;
  // Each byte is widened to unsigned before its shift; as a promoted int, a top byte of 0x80 or
  // more would be shifted into the sign bit. Bytes past the fourth are ignored.
  return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
         static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

RegResult RegKey::SetText(std::string_view name, std::string_view text) const {
  if (!IsOpen() || registry_ == nullptr) return kRegInvalidHandle;
  const std::vector<std::uint8_t> data = EncodeRegText(text);
  return registry_->SetValue(key_, name, kRegSz, data.data(), data.size());
}

RegResult RegKey::SetNumber(std::string_view name, std::uint32_t value) const {
  if (!IsOpen() || registry_ == nullptr) return kRegInvalidHandle;
  const std::vector<std::uint8_t> data = EncodeRegNumber(value);
  return registry_->SetValue(key_, name, kRegDword, data.data(), data.size());
}

RegExpected<RegValue> RegKey::ReadValue(std::string_view name, std::size_t capacity) const {
  if (!IsOpen() || registry_ == nullptr) return {RegValue(), kRegInvalidHandle};
  return registry_->QueryValue(key_, name, capacity);
}

// An absent value, a refused read and data over the capacity all look alike here; a caller that
// must tell them apart uses ReadValue.
std::optional<std::string> RegKey::ReadText(std::string_view name) const {
  const RegExpected<RegValue> read = ReadValue(name, kRegTextCapacity);
  if (!read.ok()) return std::nullopt;
  return TextOf(read.value().data);
}

std::optional<std::uint32_t> RegKey::ReadNumber(std::string_view name) const {
  const RegExpected<RegValue> read = ReadValue(name, kRegNumberCapacity);
  if (!read.ok()) return std::nullopt;
  // Text stored under the name still yields a number: "7000" is read as 0x30303037.
  return NumberOf(read.value().data);
}

RegExpected<std::string> RegKey::SubKeyName(std::uint32_t index) const {
  if (!IsOpen() || registry_ == nullptr) return {std::string(), kRegInvalidHandle};
  return registry_->EnumKey(key_, index);
}

RegExpected<RegKey> RegKey::OpenSubKey(std::string_view name, RegView view, KeyAccess access) const {
  if (!IsOpen() || registry_ == nullptr) return {RegKey(), kRegInvalidHandle};
  return Own(*registry_, registry_->OpenKey(key_, name, view, access));
}

RegExpected<RegKey> RegKey::CreateSubKey(std::string_view name, RegView view) const {
  if (!IsOpen() || registry_ == nullptr) return {RegKey(), kRegInvalidHandle};
  return Own(*registry_, registry_->CreateKey(key_, name, view));
}

RegResult RegKey::DeleteSubKey(std::string_view name) const {
  if (!IsOpen() || registry_ == nullptr) return kRegInvalidHandle;
  return registry_->DeleteSubKey(key_, name);
}

// The root key is passed raw and never wrapped in a RegKey, so it is not closed here.
RegExpected<RegKey> OpenLocalMachineKey(Registry& registry, std::string_view path, RegView view, KeyAccess access) {
  return Own(registry, registry.OpenKey(registry.LocalMachine(), path, view, access));
}

RegExpected<RegKey> CreateLocalMachineKey(Registry& registry, std::string_view path, RegView view) {
  return Own(registry, registry.CreateKey(registry.LocalMachine(), path, view));
}

}  // namespace vorn
