/*
 * Relays each registry operation to another Registry, with arguments and results unchanged, so a
 * raw key obtained here is the wrapped registry's own and works on either side. A derived class
 * overrides the calls it cares about and reaches the wrapped registry through inner(). Decorators
 * can be stacked this way, as the wrapped object may itself be one. Only a reference is held, so
 * the wrapped registry must outlive this object.
 */
#pragma once
// A registry that passes every call to the one it wraps: the base of the test
// decorators, which override only the calls they watch or change.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/registry.h"

namespace vorn::testing {

class ForwardingRegistry : public Registry {
 public:
  explicit ForwardingRegistry(Registry& inner) : inner_(inner) {}

  RawKey LocalMachine() const override { return inner_.LocalMachine(); }
  RegExpected<RawKey> OpenKey(RawKey parent, std::string_view path, RegView view, KeyAccess access) override {
    return inner_.OpenKey(parent, path, view, access);
  }
  RegExpected<RawKey> CreateKey(RawKey parent, std::string_view path, RegView view) override {
    return inner_.CreateKey(parent, path, view);
  }
  RegExpected<std::string> EnumKey(RawKey key, std::uint32_t index) override { return inner_.EnumKey(key, index); }
  RegExpected<RegValue> QueryValue(RawKey key, std::string_view name, std::size_t capacity) override {
    return inner_.QueryValue(key, name, capacity);
  }
  RegResult SetValue(RawKey key, std::string_view name, std::uint32_t type, const std::uint8_t* data,
                     std::size_t size) override {
    return inner_.SetValue(key, name, type, data, size);
  }
  RegResult DeleteSubKey(RawKey parent, std::string_view name) override { return inner_.DeleteSubKey(parent, name); }
  RegResult DeleteKeyByPath(std::string_view path, RegView view) override { return inner_.DeleteKeyByPath(path, view); }
  RegResult CloseKey(RawKey key) override { return inner_.CloseKey(key); }

 protected:
  // Const, yet it gives a non-const Registry, because the constness of the wrapper does not extend
  // to what its reference names.
  Registry& inner() const { return inner_; }

 private:
  Registry& inner_;
};

}  // namespace vorn::testing
