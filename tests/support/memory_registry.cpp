/*
 * Simulates the Windows registry in memory as two separate trees, one for each view. Opening or
 * creating a key walks the tree and gives out a numbered handle, which later calls resolve back to
 * its node, view and access. Calls through the Registry interface are recorded with their outcome,
 * failures included, apart from LocalMachine and closing the root. The seeding and inspecting
 * methods work on the trees directly, without handles or records, so a test can prepare and check
 * state without disturbing the log.
 */
#include "tests/support/memory_registry.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace vorn::testing {

namespace {

constexpr RawKey kLocalMachineHandle = 0x80000002;  // the value of HKEY_LOCAL_MACHINE

// Gives -1, 0 or 1. When one name is the start of the other, the shorter sorts first: "acme"
// against "ACME - Box" agrees for four characters and then gives -1. The casts to unsigned char
// matter because toupper is undefined for negative values.
int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int ca = std::toupper(static_cast<unsigned char>(a[i]));
    const int cb = std::toupper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Windows compares key and value names without regard to letter case and
// enumerates sub-keys in that order.
struct NoCaseLess {
  using is_transparent = void;
  // Names that differ only in case count as equal, so the map holds one child for both. The
  // is_transparent tag lets find take a string_view without building a string.
  bool operator()(std::string_view a, std::string_view b) const { return CompareNoCase(a, b) < 0; }
};

// Empty parts are dropped, so leading, doubled and trailing backslashes do no harm, and an empty
// path gives no parts. The parts point into `path`, whose text must outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t cut = path.find('\\');
    const std::string_view part = path.substr(0, cut);
    if (!part.empty()) parts.push_back(part);
    if (cut == std::string_view::npos) break;
    path.remove_prefix(cut + 1);
  }
  return parts;
}

std::string JoinPath(std::string_view base, std::string_view name) {
  if (base.empty()) return std::string(name);
  std::string path(base);
  path += '\\';
  path += name;
  return path;
}

}  // namespace

// Nodes are shared between the parent's map and the open handles, so a key deleted while open
// stays in memory, marked `deleted`, until its last handle closes.
struct MemoryRegistry::Node {
  std::string path;  // below HKEY_LOCAL_MACHINE; "" for the root
  std::map<std::string, std::shared_ptr<Node>, NoCaseLess> children;
  std::vector<StoredValue> values;
  bool deleted = false;
  bool unopenable = false;
  bool readOnly = false;
  // Values whose reading is refused with kRegAccessDenied.
  std::vector<std::string> refusedValues;

  // The pointer is good only until a value is added, since the vector may then move its elements.
  StoredValue* FindValue(std::string_view name) {
    for (StoredValue& value : values) {
      if (CompareNoCase(value.name, name) == 0) return &value;
    }
    return nullptr;
  }
  // Overwriting keeps the value's place and its first spelling: putting "name" over "Name" changes
  // type and data, and the stored name remains "Name".
  void Put(std::string_view name, std::uint32_t type, std::vector<std::uint8_t> data) {
    if (StoredValue* value = FindValue(name)) {
      value->type = type;
      value->data = std::move(data);
    } else {
      values.push_back(StoredValue{std::string(name), type, std::move(data)});
    }
  }
  std::shared_ptr<Node> Child(std::string_view name) const {
    const auto found = children.find(name);
    return found == children.end() ? nullptr : found->second;
  }
};

// The two roots share nothing. A key in one view does not appear in the other, not even under
// Wow6432Node.
MemoryRegistry::MemoryRegistry() : own32_(std::make_shared<Node>()), native64_(std::make_shared<Node>()) {}

MemoryRegistry::~MemoryRegistry() = default;

MemoryRegistry::Node& MemoryRegistry::Root(RegView view) const { return view == RegView::Own32 ? *own32_ : *native64_; }

RawKey MemoryRegistry::LocalMachine() const { return kLocalMachineHandle; }

// `requested` counts only for the root handle and for an unknown one. The target is filled in on
// failure too, and a deleted key still gives its node, so that callers can record the view and
// path of a refused call.
MemoryRegistry::Outcome<MemoryRegistry::Target> MemoryRegistry::Resolve(RawKey key, RegView requested) const {
  if (key == kLocalMachineHandle) {
    return {Target{requested, requested == RegView::Own32 ? own32_ : native64_, KeyAccess::Write}, {}};
  }
  const auto found = handles_.find(key);
  if (found == handles_.end()) return {Target{requested, nullptr, KeyAccess::Write}, kRegInvalidHandle};
  // A key opened through another lies in that key's view.
  const Target target{found->second.view, found->second.node, found->second.access};
  return {target, target.node->deleted ? kRegKeyDeleted : kRegSuccess};
}

RawKey MemoryRegistry::NewHandle(RegView view, std::shared_ptr<Node> node, KeyAccess access) {
  const RawKey raw = nextHandle_;
  // Closing does not give a number back for reuse, so a handle used after its close is reported as
  // invalid instead of reaching a key opened later.
  nextHandle_ += 4;
  handles_.emplace(raw, Handle{view, std::move(node), access});
  return raw;
}

void MemoryRegistry::Log(Access access, RegView view, const Node* node, std::string_view valueName, RegResult status) {
  accesses_.push_back(
      AccessRecord{access, view, node != nullptr ? node->path : std::string(), std::string(valueName), status});
}

// The common path of OpenKey and CreateKey. Denials are checked here on the key reached, not on
// the existing keys passed on the way, so a key below an unopenable one can still be opened.
RegExpected<RawKey> MemoryRegistry::Reach(RawKey parent, std::string_view path, RegView view, WalkMode mode,
                                          KeyAccess access) {
  const Outcome<Target> from = Resolve(parent, view);
  // Put together before the walk, so the record names the wanted key even when nothing was found
  // there.
  const std::string target = from.value.node != nullptr ? JoinPath(from.value.node->path, path) : std::string(path);
  Outcome<RawKey> reached{kNoKey, from.result};
  if (from.ok()) {
    const Outcome<std::shared_ptr<Node>> walked = Walk(from.value.node, path, mode);
    reached.result = walked.result;
    if (reached.ok() && walked.value->unopenable) reached.result = kRegAccessDenied;
    // Creating asks for write access, so CreateKey on an existing read-only key is refused while
    // opening it for reading works.
    if (reached.ok() && walked.value->readOnly && access == KeyAccess::Write) reached.result = kRegAccessDenied;
    if (reached.ok()) reached.value = NewHandle(from.value.view, walked.value, access);
  }
  accesses_.push_back(AccessRecord{mode == WalkMode::Open ? Access::Open : Access::Create, from.value.view, target,
                                   std::string(), reached.result, access});
  return {reached.value, reached.result};
}

RegExpected<RawKey> MemoryRegistry::OpenKey(RawKey parent, std::string_view path, RegView view, KeyAccess access) {
  return Reach(parent, path, view, WalkMode::Open, access);
}

RegExpected<RawKey> MemoryRegistry::CreateKey(RawKey parent, std::string_view path, RegView view) {
  // Creating opens the key with full access, as RegCreateKey does.
  return Reach(parent, path, view, WalkMode::Create, KeyAccess::Write);
}

RegExpected<std::string> MemoryRegistry::EnumKey(RawKey key, std::uint32_t index) {
  // The view given here matters only for the root handle, whose children are then those of the
  // 32-bit tree; other handles bring their own view.
  const Outcome<Target> target = Resolve(key, RegView::Own32);
  Outcome<std::string> name{std::string(), target.result};
  if (target.ok()) {
    const auto& children = target.value.node->children;
    // Indexes follow the sorted children as they are now. With A, B and C, deleting A moves B to
    // index 0, so a caller that goes on to index 1 gets C and misses B.
    if (index >= children.size()) {
      name.result = kRegNoMoreItems;
    } else {
      name.value = std::next(children.begin(), index)->first;
    }
  }
  Log(Access::Enumerate, target.value.view, target.value.node.get(), {}, name.result);
  return {name.value, name.result};
}

RegExpected<RegValue> MemoryRegistry::QueryValue(RawKey key, std::string_view name, std::size_t capacity) {
  const Outcome<Target> target = Resolve(key, RegView::Own32);
  Outcome<RegValue> read{RegValue(), target.result};
  if (target.ok()) {
    const StoredValue* value = target.value.node->FindValue(name);
    const auto& refused = target.value.node->refusedValues;
    // The refusal is tested before the value is looked at, so it also applies to a name that has
    // no value.
    if (std::find(refused.begin(), refused.end(), name) != refused.end()) {
      read.result = kRegAccessDenied;
    } else if (value == nullptr) {
      read.result = kRegFileNotFound;
    } else if (value->data.size() > capacity) {
      read.result = kRegMoreData;
    } else {
      read.value = RegValue{value->type, value->data};
    }
  }
  Log(Access::Read, target.value.view, target.value.node.get(), name, read.result);
  return {read.value, read.result};
}

RegResult MemoryRegistry::SetValue(RawKey key, std::string_view name, std::uint32_t type, const std::uint8_t* data,
                                   std::size_t size) {
  const Outcome<Target> target = Resolve(key, RegView::Own32);
  RegResult result = target.result;
  // A key opened for reading refuses writes, as its handle lacks KEY_SET_VALUE.
  if (result.ok() && target.value.access == KeyAccess::Read) result = kRegAccessDenied;
  if (result.ok()) target.value.node->Put(name, type, std::vector<std::uint8_t>(data, data + size));
  Log(Access::Write, target.value.view, target.value.node.get(), name, result);
  return result;
}

// Takes a path of several parts as well as a single name. Only a key without sub-keys is removed,
// and the unopenable and read-only marks are not consulted, so a key that denies access can still
// be deleted.
RegResult MemoryRegistry::DeleteChild(RegView view, Node& parent, std::string_view name) {
  std::vector<std::string_view> parts = SplitPath(name);
  RegResult status = kRegFileNotFound;
  Node* holder = &parent;
  // Stops one part short of the end: for A\B\C it steps to A and then to B, and C is looked up
  // among B's children. A missing step makes `holder` null, which leaves the status at
  // kRegFileNotFound.
  for (std::size_t i = 0; holder != nullptr && i + 1 < parts.size(); ++i) {
    holder = holder->Child(parts[i]).get();
  }
  if (holder != nullptr && !parts.empty()) {
    const auto found = holder->children.find(parts.back());
    if (found != holder->children.end()) {
      if (!found->second->children.empty()) {
        status = kRegAccessDenied;
      } else {
        // Handles still open on the key go stale.
        found->second->deleted = true;
        // Must come after the mark is set: erasing ends the iterator's validity and frees the node
        // unless a handle still holds it.
        holder->children.erase(found);
        status = kRegSuccess;
      }
    }
  }
  accesses_.push_back(AccessRecord{Access::Delete, view, JoinPath(parent.path, name), std::string(), status});
  return status;
}

RegResult MemoryRegistry::DeleteSubKey(RawKey parent, std::string_view name) {
  const Outcome<Target> target = Resolve(parent, RegView::Own32);
  if (!target.ok()) {
    Log(Access::Delete, target.value.view, target.value.node.get(), {}, target.result);
    return target.result;
  }
  return DeleteChild(target.value.view, *target.value.node, name);
}

RegResult MemoryRegistry::DeleteKeyByPath(std::string_view path, RegView view) {
  return DeleteChild(view, Root(view), path);
}

RegResult MemoryRegistry::CloseKey(RawKey key) {
  // The root is no entry in `handles_`; closing it succeeds, changes nothing and leaves no record.
  if (key == kLocalMachineHandle) return kRegSuccess;
  const auto handle = handles_.find(key);
  if (handle == handles_.end()) {
    Log(Access::Close, RegView::Own32, nullptr, {}, kRegInvalidHandle);
    return kRegInvalidHandle;
  }
  // Recorded before the erase, which destroys the handle's view and node that the record is made
  // from.
  Log(Access::Close, handle->second.view, handle->second.node.get(), {}, kRegSuccess);
  handles_.erase(handle);
  return kRegSuccess;
}

MemoryRegistry::Outcome<std::shared_ptr<MemoryRegistry::Node>> MemoryRegistry::Walk(std::shared_ptr<Node> node,
                                                                                    std::string_view path,
                                                                                    WalkMode mode) {
  // An empty path has no parts and gives back the starting node itself, so a key can be reopened
  // through its own handle.
  for (const std::string_view part : SplitPath(path)) {
    std::shared_ptr<Node> child = node->Child(part);
    if (child == nullptr) {
      // Opening never adds a key, which is why Find can use this walk for its lookups.
      if (mode == WalkMode::Open) return {nullptr, kRegFileNotFound};
      // A key that denies access, or write access, also denies creating keys below it.
      if (mode == WalkMode::Create && (node->unopenable || node->readOnly)) return {nullptr, kRegAccessDenied};
      // New nodes carry no denial, so a Create walk can be refused only at the first missing part,
      // before it has added anything. A refused create thus leaves no half-built path.
      child = std::make_shared<Node>();
      child->path = JoinPath(node->path, part);
      node->children.emplace(std::string(part), child);
    }
    node = std::move(child);
  }
  return {std::move(node), kRegSuccess};
}

// Gives null when a part of the path is missing. It ignores denials, so a test can inspect a key
// that OpenKey refuses.
std::shared_ptr<MemoryRegistry::Node> MemoryRegistry::Find(RegView view, std::string_view path) const {
  return Walk(view == RegView::Own32 ? own32_ : native64_, path, WalkMode::Open).value;
}

std::shared_ptr<MemoryRegistry::Node> MemoryRegistry::SeedPath(RegView view, std::string_view path) {
  // Seeding adds every missing key and ignores denials: it always reaches the key.
  return Walk(view == RegView::Own32 ? own32_ : native64_, path, WalkMode::Seed).value;
}

void MemoryRegistry::SeedKey(RegView view, std::string_view path) { SeedPath(view, path); }

void MemoryRegistry::SeedValue(RegView view, std::string_view path, std::string_view name, std::uint32_t type,
                               std::vector<std::uint8_t> data) {
  // Missing keys on the path are added, and a value of the same name is replaced, so seeding twice
  // leaves the later data.
  SeedPath(view, path)->Put(name, type, std::move(data));
}

void MemoryRegistry::SeedText(RegView view, std::string_view path, std::string_view name, std::string_view text) {
  SeedValue(view, path, name, kRegSz, EncodeRegText(text));
}

void MemoryRegistry::SeedTextWithoutZero(RegView view, std::string_view path, std::string_view name,
                                         std::string_view text) {
  // Stores just the characters: "VORN" takes 4 bytes, with no terminating zero after them.
  SeedValue(view, path, name, kRegSz, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void MemoryRegistry::SeedNumber(RegView view, std::string_view path, std::string_view name, std::uint32_t value) {
  SeedValue(view, path, name, kRegDword, EncodeRegNumber(value));
}

// Adds the key if it is missing. Handles already open on it go on working, since the mark is read
// only when a key is opened or created.
void MemoryRegistry::SetUnopenable(RegView view, std::string_view path) { SeedPath(view, path)->unopenable = true; }

void MemoryRegistry::SetReadOnly(RegView view, std::string_view path) { SeedPath(view, path)->readOnly = true; }

void MemoryRegistry::RefuseValueRead(RegView view, std::string_view path, std::string_view name) {
  SeedPath(view, path)->refusedValues.emplace_back(name);
}

bool MemoryRegistry::KeyExists(RegView view, std::string_view path) const { return Find(view, path) != nullptr; }

std::optional<std::vector<MemoryRegistry::StoredValue>> MemoryRegistry::Values(RegView view,
                                                                               std::string_view path) const {
  const std::shared_ptr<Node> node = Find(view, path);
  // No result means no such key, while an empty list means a key that holds no values.
  if (node == nullptr) return std::nullopt;
  return node->values;
}

// A missing key and a key without sub-keys both give an empty list; KeyExists tells them apart.
std::vector<std::string> MemoryRegistry::SubKeys(RegView view, std::string_view path) const {
  std::vector<std::string> names;
  if (const std::shared_ptr<Node> node = Find(view, path)) {
    for (const auto& child : node->children) names.push_back(child.first);
  }
  return names;
}

std::vector<std::string> MemoryRegistry::AllKeys(RegView view) const {
  std::vector<std::string> paths;
  // A std::function, because the walk calls itself by name and a plain lambda held in `auto` could
  // not.
  const std::function<void(const Node&)> walk = [&](const Node& node) {
    for (const auto& child : node.children) {
      // Added before going deeper, so a parent comes ahead of its sub-keys and the list might read
      // A, A\X, B. The root itself is not in it.
      paths.push_back(child.second->path);
      walk(*child.second);
    }
  };
  walk(Root(view));
  return paths;
}

// Gives copies in the order the calls were made, so the result stays as it is when later calls add
// records.
std::vector<MemoryRegistry::AccessRecord> MemoryRegistry::Filter(Access access) const {
  std::vector<AccessRecord> records;
  std::copy_if(accesses_.begin(), accesses_.end(), std::back_inserter(records),
               [access](const AccessRecord& record) { return record.access == access; });
  return records;
}

}  // namespace vorn::testing
