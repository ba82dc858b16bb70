#pragma once
// An in-memory registry, the test double of the Win32 binding: HKEY_LOCAL_MACHINE in its two views, with
// the behaviour the system relies on from Windows (case-insensitive names,
// sorted sub-key enumeration, deletes refused while sub-keys exist, stale
// handles after a delete), keys that can be made unopenable, and a log of
// every access so tests can check what was read and written, and in which order.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/registry.h"

namespace vorn::testing {

class MemoryRegistry final : public Registry {
 public:
  struct StoredValue {
    std::string name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    bool operator==(const StoredValue& other) const {
      return name == other.name && type == other.type && data == other.data;
    }
  };

  enum class Access { Open, Create, Enumerate, Read, Write, Delete, Close };
  struct AccessRecord {
    Access access;
    RegView view;
    std::string keyPath;    // path below HKEY_LOCAL_MACHINE, as created
    std::string valueName;  // Read and Write only; the sub-key name for Open, Create, Delete
    RegResult status;
    KeyAccess accessAsked = KeyAccess::Write;  // what an Open asked for
  };

  MemoryRegistry();
  ~MemoryRegistry() override;

  // Registry
  RawKey LocalMachine() const override;
  RegExpected<RawKey> OpenKey(RawKey parent, std::string_view path, RegView view, KeyAccess access) override;
  RegExpected<RawKey> CreateKey(RawKey parent, std::string_view path, RegView view) override;
  RegExpected<std::string> EnumKey(RawKey key, std::uint32_t index) override;
  RegExpected<RegValue> QueryValue(RawKey key, std::string_view name, std::size_t capacity) override;
  RegResult SetValue(RawKey key, std::string_view name, std::uint32_t type, const std::uint8_t* data,
                     std::size_t size) override;
  RegResult DeleteSubKey(RawKey parent, std::string_view name) override;
  RegResult DeleteKeyByPath(std::string_view path, RegView view) override;
  RegResult CloseKey(RawKey key) override;

  // Test helpers. Paths are below HKEY_LOCAL_MACHINE, parts separated by "\".
  void SeedKey(RegView view, std::string_view path);
  // A REG_SZ with its terminating zero.
  void SeedText(RegView view, std::string_view path, std::string_view name, std::string_view text);
  // A REG_SZ whose data holds the characters only.
  void SeedTextWithoutZero(RegView view, std::string_view path, std::string_view name, std::string_view text);
  void SeedNumber(RegView view, std::string_view path, std::string_view name, std::uint32_t value);
  void SeedValue(RegView view, std::string_view path, std::string_view name, std::uint32_t type,
                 std::vector<std::uint8_t> data);
  // Opening the key fails with kRegAccessDenied (as does creating below it); deleting still works.
  void SetUnopenable(RegView view, std::string_view path);
  // As an ACL that denies everyone the write rights: opening the key for
  // reading works, opening or creating it for writing, creating below it, and
  // writing through a key opened for reading fail with kRegAccessDenied.
  void SetReadOnly(RegView view, std::string_view path);
  // Reading the value `name` of the key fails with kRegAccessDenied, whether it is stored or not.
  void RefuseValueRead(RegView view, std::string_view path, std::string_view name);

  bool KeyExists(RegView view, std::string_view path) const;
  // The key's values in the order they were first written; no value when the key is missing.
  std::optional<std::vector<StoredValue>> Values(RegView view, std::string_view path) const;
  // Names of the key's sub-keys in enumeration order.
  std::vector<std::string> SubKeys(RegView view, std::string_view path) const;
  // Every key of the view (full paths, depth first in enumeration order).
  std::vector<std::string> AllKeys(RegView view) const;

  const std::vector<AccessRecord>& Accesses() const { return accesses_; }
  std::vector<AccessRecord> ValueWrites() const { return Filter(Access::Write); }
  std::vector<AccessRecord> ValueReads() const { return Filter(Access::Read); }
  std::vector<AccessRecord> Closes() const { return Filter(Access::Close); }
  void ClearAccesses() { accesses_.clear(); }
  // Handles opened and not yet closed.
  std::size_t OpenHandleCount() const { return handles_.size(); }

 private:
  struct Node;
  struct Handle {
    RegView view;
    std::shared_ptr<Node> node;
    KeyAccess access;
  };

  enum class WalkMode { Open, Create, Seed };

  // What the double's own steps produce with their outcome; unlike
  // RegExpected, the value is kept on a failure too (for the access log).
  template <class T>
  struct Outcome {
    T value;
    RegResult result;
    bool ok() const { return result.ok(); }
  };

  Node& Root(RegView view) const;
  // Follows `path` below `node`; Create and Seed add missing keys (Seed ignoring denials).
  static Outcome<std::shared_ptr<Node>> Walk(std::shared_ptr<Node> node, std::string_view path, WalkMode mode);
  std::vector<AccessRecord> Filter(Access access) const;
  // Opens or creates parent\path into a new handle.
  RegExpected<RawKey> Reach(RawKey parent, std::string_view path, RegView view, WalkMode mode, KeyAccess access);
  // The view and node a handle refers to (HKEY_LOCAL_MACHINE: `requested`'s
  // root), and kRegInvalidHandle or kRegKeyDeleted when it refers to none.
  struct Target {
    RegView view;
    std::shared_ptr<Node> node;
    KeyAccess access;
  };
  Outcome<Target> Resolve(RawKey key, RegView requested) const;
  std::shared_ptr<Node> Find(RegView view, std::string_view path) const;
  std::shared_ptr<Node> SeedPath(RegView view, std::string_view path);
  RawKey NewHandle(RegView view, std::shared_ptr<Node> node, KeyAccess access);
  RegResult DeleteChild(RegView view, Node& parent, std::string_view name);
  void Log(Access access, RegView view, const Node* node, std::string_view valueName, RegResult status);

  std::shared_ptr<Node> own32_;
  std::shared_ptr<Node> native64_;
  std::map<RawKey, Handle> handles_;
  RawKey nextHandle_ = 0x1000;
  std::vector<AccessRecord> accesses_;
};

}  // namespace vorn::testing
