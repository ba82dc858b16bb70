/*
 * Keeps a registry in memory as two separate trees of keys, one for each view, whose nodes are
 * shared between the tree and the open handles. Calls that take a handle first resolve it to a
 * view and a node, then act on the node and record the outcome in `accesses_`. The seeding and
 * inspecting methods go straight to the trees by path, need no handle and leave no record.
 */
#include "store/memory_registry.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace vorn {

namespace {

constexpr RawKey kLocalMachineHandle = 0x80000002;  // the value of HKEY_LOCAL_MACHINE

// Gives a negative, zero or positive order like strcmp, with a prefix before the longer name:
// "key" comes before "KEY1". The casts to unsigned char are needed because toupper is undefined
// for negative values.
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
  // Being transparent, the comparison lets a map look up a string_view without building a
  // std::string first.
  bool operator()(std::string_view a, std::string_view b) const { return CompareNoCase(a, b) < 0; }
};

// Empty parts are dropped, so "A\\B\" gives "A" and "B", and an empty path gives no parts. The
// parts are views into `path`, whose text must outlive them.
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

// An empty base adds no separator, so keys directly below the root have paths without a leading
// backslash.
std::string JoinPath(std::string_view base, std::string_view name) {
  if (base.empty()) return std::string(name);
  std::string path(base);
  path += '\\';
  path += name;
  return path;
}

}  // namespace

// One key of a tree. A deleted key leaves its parent's map but lives on while a handle shares it;
// `deleted` is how such a handle learns of it. `unopenable` blocks opening the key and creating
// keys below it, but not the use of handles that are already open.
struct MemoryRegistry::Node {
  std::string path;  // below HKEY_LOCAL_MACHINE; "" for the root
  std::map<std::string, std::shared_ptr<Node>, NoCaseLess> children;
  std::vector<StoredValue> values;
  bool deleted = false;
  bool unopenable = false;

  // The pointer holds only until `values` next grows.
  StoredValue* FindValue(std::string_view name) {
    for (StoredValue& value : values) {
      if (CompareNoCase(value.name, name) == 0) return &value;
    }
    return nullptr;
  }
  // Replacing a value keeps its place in the list and the spelling of its name from the first
  // write; only type and data change.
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

MemoryRegistry::MemoryRegistry()
    : own32_(std::make_shared<Node>()), native64_(std::make_shared<Node>()) {}

MemoryRegistry::~MemoryRegistry() = default;

MemoryRegistry::Node& MemoryRegistry::Root(RegView view) const {
  return view == RegView::Own32 ? *own32_ : *native64_;
}

RawKey MemoryRegistry::LocalMachine() const { return kLocalMachineHandle; }

// For a deleted key, view and node are filled in although the status is a failure, so that callers
// can still record its path. For an unknown handle both stay untouched, which is why callers start
// with a null node.
RegStatus MemoryRegistry::Resolve(RawKey key, RegView requested, RegView* view,
                                  std::shared_ptr<Node>* node) const {
  if (key == kLocalMachineHandle) {
    *view = requested;
    *node = requested == RegView::Own32 ? own32_ : native64_;
    return kRegSuccess;
  }
  const auto found = handles_.find(key);
  if (found == handles_.end()) return kRegInvalidHandle;
  // A key opened through another lies in that key's view.
  *view = found->second.view;
  *node = found->second.node;
  return (*node)->deleted ? kRegKeyDeleted : kRegSuccess;
}

// The counter only moves forward, so closing a handle does not free its number for the next key,
// and a late use of it is reported as invalid.
RawKey MemoryRegistry::NewHandle(RegView view, std::shared_ptr<Node> node) {
  const RawKey raw = nextHandle_;
  nextHandle_ += 4;
  handles_.emplace(raw, Handle{view, std::move(node)});
  return raw;
}

// `node` is null when the handle was unknown; the record then has an empty path.
void MemoryRegistry::Log(Access access, RegView view, const Node* node, std::string_view valueName,
                         RegStatus status) {
  accesses_.push_back(
      AccessRecord{access, view, node != nullptr ? node->path : std::string(), std::string(valueName), status});
}

// The common part of opening and creating. `view` comes in as the requested view and becomes that
// of the parent handle, so a key reached through a 64-bit-view handle stays in that view whatever
// was asked for.
RegStatus MemoryRegistry::Reach(RawKey parent, std::string_view path, RegView view, WalkMode mode,
                                RawKey* key) {
  *key = kNoKey;
  std::shared_ptr<Node> node;
  RegStatus status = Resolve(parent, view, &view, &node);
  // Composed before the walk replaces `node`, so that a failed attempt is also recorded with its
  // full path.
  const std::string target = node != nullptr ? JoinPath(node->path, path) : std::string(path);
  if (status == kRegSuccess) {
    status = Walk(node, path, mode, &node);
    // Only the last key of the path is tested here: existing keys can be reached through an
    // unopenable one.
    if (status == kRegSuccess && node->unopenable) status = kRegAccessDenied;
    if (status == kRegSuccess) *key = NewHandle(view, node);
  }
  accesses_.push_back(AccessRecord{mode == WalkMode::Open ? Access::Open : Access::Create, view, target,
                                   std::string(), status});
  return status;
}

RegStatus MemoryRegistry::OpenKey(RawKey parent, std::string_view path, RegView view, RawKey* key) {
  return Reach(parent, path, view, WalkMode::Open, key);
}

RegStatus MemoryRegistry::CreateKey(RawKey parent, std::string_view path, RegView view, RawKey* key) {
  return Reach(parent, path, view, WalkMode::Create, key);
}

// The index counts in name order without regard to case, over the sub-keys as they are now.
// Deleting one shifts those after it: with A, B and C, once A is gone index 0 is B, so a caller
// that deletes while enumerating must not advance the index.
RegStatus MemoryRegistry::EnumKey(RawKey key, std::uint32_t index, std::string* name) {
  RegView view = RegView::Own32;
  std::shared_ptr<Node> node;
  RegStatus status = Resolve(key, view, &view, &node);
  if (status == kRegSuccess) {
    if (index >= node->children.size()) {
      status = kRegNoMoreItems;
    } else {
      *name = std::next(node->children.begin(), index)->first;
    }
  }
  Log(Access::Enumerate, view, node.get(), {}, status);
  return status;
}

// `data` is emptied first, so it holds nothing after any failure. A value as large as `capacity`
// still fits: 8 bytes pass with 8 and give kRegMoreData with 7.
RegStatus MemoryRegistry::QueryValue(RawKey key, std::string_view name, std::size_t capacity,
                                     std::vector<std::uint8_t>* data) {
  data->clear();
  RegView view = RegView::Own32;
  std::shared_ptr<Node> node;
  RegStatus status = Resolve(key, view, &view, &node);
  if (status == kRegSuccess) {
    const StoredValue* value = node->FindValue(name);
    if (value == nullptr) {
      status = kRegFileNotFound;
    } else if (value->data.size() > capacity) {
      status = kRegMoreData;
    } else {
      *data = value->data;
    }
  }
  Log(Access::Read, view, node.get(), name, status);
  return status;
}

RegStatus MemoryRegistry::SetValue(RawKey key, std::string_view name, std::uint32_t type,
                                   const std::uint8_t* data, std::size_t size) {
  RegView view = RegView::Own32;
  std::shared_ptr<Node> node;
  const RegStatus status = Resolve(key, view, &view, &node);
  if (status == kRegSuccess) {
    node->Put(name, type, std::vector<std::uint8_t>(data, data + size));
  }
  Log(Access::Write, view, node.get(), name, status);
  return status;
}

// Both ways of deleting end here, and the record is written here too. A key that still has
// sub-keys is refused, so a branch must be deleted from its deepest keys upwards. An empty name
// matches nothing and gives kRegFileNotFound.
RegStatus MemoryRegistry::DeleteChild(RegView view, Node& parent, std::string_view name) {
  std::vector<std::string_view> parts = SplitPath(name);
  RegStatus status = kRegFileNotFound;
  Node* holder = &parent;
  // Stops one part early, at the key that holds the last one: for "A\B\C" it steps to A and B, and
  // C is then looked up in B. The raw pointer is enough because each parent's map keeps its child
  // alive.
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
        // Must follow the marking: erasing invalidates `found` and destroys the node when no
        // handle shares it.
        holder->children.erase(found);
        status = kRegSuccess;
      }
    }
  }
  accesses_.push_back(AccessRecord{Access::Delete, view, JoinPath(parent.path, name), std::string(), status});
  return status;
}

RegStatus MemoryRegistry::DeleteSubKey(RawKey parent, std::string_view name) {
  RegView view = RegView::Own32;
  std::shared_ptr<Node> node;
  const RegStatus status = Resolve(parent, view, &view, &node);
  // Only a bad handle is recorded here; otherwise DeleteChild makes the record, so one call leaves
  // one record.
  if (status != kRegSuccess) {
    Log(Access::Delete, view, node.get(), {}, status);
    return status;
  }
  return DeleteChild(view, *node, name);
}

RegStatus MemoryRegistry::DeleteKeyByPath(std::string_view path, RegView view) {
  return DeleteChild(view, Root(view), path);
}

RegStatus MemoryRegistry::CloseKey(RawKey key) {
  // The root handle is predefined and not in `handles_`; closing it does nothing and leaves no
  // record.
  if (key == kLocalMachineHandle) return kRegSuccess;
  const auto handle = handles_.find(key);
  if (handle == handles_.end()) {
    Log(Access::Close, RegView::Own32, nullptr, {}, kRegInvalidHandle);
    return kRegInvalidHandle;
  }
  // Recorded before the erase, which would leave `handle` dangling.
  Log(Access::Close, handle->second.view, handle->second.node.get(), {}, kRegSuccess);
  handles_.erase(handle);
  return kRegSuccess;
}

// Follows `path` part by part from `node`. On a missing key Open fails, Create adds it unless its
// parent is unopenable, and Seed adds it regardless. `out` is set only on success, and an empty
// path gives the starting node itself.
RegStatus MemoryRegistry::Walk(std::shared_ptr<Node> node, std::string_view path, WalkMode mode,
                               std::shared_ptr<Node>* out) {
  for (const std::string_view part : SplitPath(path)) {
    std::shared_ptr<Node> child = node->Child(part);
    if (child == nullptr) {
      if (mode == WalkMode::Open) return kRegFileNotFound;
      // A key that denies access also denies creating keys below it.
      if (mode == WalkMode::Create && node->unopenable) return kRegAccessDenied;
      child = std::make_shared<Node>();
      child->path = JoinPath(node->path, part);
      node->children.emplace(std::string(part), child);
    }
    node = std::move(child);
  }
  *out = std::move(node);
  return kRegSuccess;
}

// Gives null for a missing key. An unopenable key is still found, since only Reach refuses it.
std::shared_ptr<MemoryRegistry::Node> MemoryRegistry::Find(RegView view, std::string_view path) const {
  std::shared_ptr<Node> node;
  return Walk(view == RegView::Own32 ? own32_ : native64_, path, WalkMode::Open, &node) == kRegSuccess
             ? node
             : nullptr;
}

// The status can be ignored because a walk in Seed mode has no way to fail.
std::shared_ptr<MemoryRegistry::Node> MemoryRegistry::SeedPath(RegView view, std::string_view path) {
  std::shared_ptr<Node> node;
  Walk(view == RegView::Own32 ? own32_ : native64_, path, WalkMode::Seed, &node);
  return node;
}

void MemoryRegistry::SeedKey(RegView view, std::string_view path) { SeedPath(view, path); }

void MemoryRegistry::SeedValue(RegView view, std::string_view path, std::string_view name,
                               std::uint32_t type, std::vector<std::uint8_t> data) {
  SeedPath(view, path)->Put(name, type, std::move(data));
}

void MemoryRegistry::SeedText(RegView view, std::string_view path, std::string_view name,
                              std::string_view text) {
  SeedValue(view, path, name, kRegSz, EncodeRegText(text));
}

// Stores the bytes of the text alone: "abc" becomes three bytes, for trying out readers on text
// without its closing zero.
void MemoryRegistry::SeedTextWithoutZero(RegView view, std::string_view path, std::string_view name,
                                         std::string_view text) {
  SeedValue(view, path, name, kRegSz, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void MemoryRegistry::SeedNumber(RegView view, std::string_view path, std::string_view name,
                                std::uint32_t value) {
  SeedValue(view, path, name, kRegDword, EncodeRegNumber(value));
}

// Creates the key when it is missing.
void MemoryRegistry::SetUnopenable(RegView view, std::string_view path) {
  SeedPath(view, path)->unopenable = true;
}

bool MemoryRegistry::KeyExists(RegView view, std::string_view path) const {
  return Find(view, path) != nullptr;
}

// The result is a copy, unaffected by later writes. No value means the key is missing; an empty
// list means it has no values.
std::optional<std::vector<MemoryRegistry::StoredValue>> MemoryRegistry::Values(
    RegView view, std::string_view path) const {
  const std::shared_ptr<Node> node = Find(view, path);
  if (node == nullptr) return std::nullopt;
  return node->values;
}

// Empty both for a missing key and for one without sub-keys; KeyExists tells them apart.
std::vector<std::string> MemoryRegistry::SubKeys(RegView view, std::string_view path) const {
  std::vector<std::string> names;
  if (const std::shared_ptr<Node> node = Find(view, path)) {
    for (const auto& child : node->children) names.push_back(child.first);
  }
  return names;
}

std::vector<std::string> MemoryRegistry::AllKeys(RegView view) const {
  std::vector<std::string> paths;
  // A std::function because the lambda calls itself by name. Each key is listed before the keys
  // below it.
  const std::function<void(const Node&)> walk = [&](const Node& node) {
    for (const auto& child : node.children) {
      paths.push_back(child.second->path);
      walk(*child.second);
    }
  };
  walk(Root(view));
  return paths;
}

std::vector<MemoryRegistry::AccessRecord> MemoryRegistry::Filter(Access access) const {
  std::vector<AccessRecord> records;
  std::copy_if(accesses_.begin(), accesses_.end(), std::back_inserter(records),
               [access](const AccessRecord& record) { return record.access == access; });
  return records;
}

}  // namespace vorn
