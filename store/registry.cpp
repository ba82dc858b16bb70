#include "store/registry.h"

#include <algorithm>
#include <utility>

namespace vorn {

namespace {
// Hands a freshly opened key to `out`, which may be the very key it was opened
// through (a slot reused during a search): the call is made before `out` changes.
RegStatus Adopt(Registry* registry, RegStatus status, RawKey raw, RegKey* out) {
  *out = status == kRegSuccess && registry != nullptr ? RegKey(*registry, raw) : RegKey();
  return status;
}

// A value's data as the registry returned it; the status goes where asked.
bool QueryData(Registry* registry, RawKey key, std::string_view name, std::size_t capacity,
               std::vector<std::uint8_t>* data, RegStatus* status) {
  const RegStatus result =
      registry != nullptr && key != kNoKey ? registry->QueryValue(key, name, capacity, data) : kRegInvalidHandle;
  if (status != nullptr) *status = result;
  return result == kRegSuccess;
}
}  // namespace

RegKey::RegKey(RegKey&& other) noexcept
    : registry_(std::exchange(other.registry_, nullptr)), key_(std::exchange(other.key_, kNoKey)) {}

RegKey& RegKey::operator=(RegKey&& other) noexcept {
  if (this != &other) {
    Close();
    registry_ = std::exchange(other.registry_, nullptr);
    key_ = std::exchange(other.key_, kNoKey);
  }
  return *this;
}

RegStatus RegKey::Close() {
  if (registry_ == nullptr || key_ == kNoKey) return kRegInvalidHandle;
  const RegStatus status = registry_->CloseKey(key_);
  key_ = kNoKey;
  return status;
}

std::vector<std::uint8_t> EncodeRegText(std::string_view text) {
  std::vector<std::uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  return data;
}

std::vector<std::uint8_t> EncodeRegNumber(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

RegStatus RegKey::SetText(std::string_view name, std::string_view text) const {
  if (!IsOpen() || registry_ == nullptr) return kRegInvalidHandle;
  const std::vector<std::uint8_t> data = EncodeRegText(text);
  return registry_->SetValue(key_, name, kRegSz, data.data(), data.size());
}

RegStatus RegKey::SetNumber(std::string_view name, std::uint32_t value) const {
  if (!IsOpen() || registry_ == nullptr) return kRegInvalidHandle;
  const std::vector<std::uint8_t> data = EncodeRegNumber(value);
  return registry_->SetValue(key_, name, kRegDword, data.data(), data.size());
}

std::optional<std::string> RegKey::ReadText(std::string_view name, RegStatus* status) const {
  std::vector<std::uint8_t> data;
  if (!QueryData(registry_, key_, name, kRegTextCapacity, &data, status)) return std::nullopt;
  // Some installers store text without its terminating zero, and Windows then
  // returns just the bytes stored: they are the text. A zero inside still ends it.
  const auto zero = std::find(data.begin(), data.end(), std::uint8_t{0});
  return std::string(data.begin(), zero);
}

std::optional<std::uint32_t> RegKey::ReadNumber(std::string_view name, RegStatus* status) const {
  std::vector<std::uint8_t> data;
  if (!QueryData(registry_, key_, name, kRegNumberCapacity, &data, status) || data.size() < 4) return std::nullopt;
  return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
         static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

RegStatus RegKey::SubKeyName(std::uint32_t index, std::string* name) const {
  if (!IsOpen() || registry_ == nullptr) return kRegInvalidHandle;
  return registry_->EnumKey(key_, index, name);
}

RegStatus RegKey::OpenSubKey(std::string_view name, RegView view, RegKey* out) const {
  if (!IsOpen() || registry_ == nullptr) return Adopt(nullptr, kRegInvalidHandle, kNoKey, out);
  RawKey raw = kNoKey;
  const RegStatus status = registry_->OpenKey(key_, name, view, &raw);
  return Adopt(registry_, status, raw, out);
}

RegStatus RegKey::CreateSubKey(std::string_view name, RegView view, RegKey* out) const {
  if (!IsOpen() || registry_ == nullptr) return Adopt(nullptr, kRegInvalidHandle, kNoKey, out);
  RawKey raw = kNoKey;
  const RegStatus status = registry_->CreateKey(key_, name, view, &raw);
  return Adopt(registry_, status, raw, out);
}

RegStatus RegKey::DeleteSubKey(std::string_view name) const {
  if (!IsOpen() || registry_ == nullptr) return kRegInvalidHandle;
  return registry_->DeleteSubKey(key_, name);
}

RegStatus OpenLocalMachineKey(Registry& registry, std::string_view path, RegView view, RegKey* out) {
  RawKey raw = kNoKey;
  const RegStatus status = registry.OpenKey(registry.LocalMachine(), path, view, &raw);
  return Adopt(&registry, status, raw, out);
}

RegStatus CreateLocalMachineKey(Registry& registry, std::string_view path, RegView view, RegKey* out) {
  RawKey raw = kNoKey;
  const RegStatus status = registry.CreateKey(registry.LocalMachine(), path, view, &raw);
  return Adopt(&registry, status, raw, out);
}

}  // namespace vorn
