// A state read back from outside (the package's record in the registry, a
// rollback's data) is rebuilt over the places the package knows: the places
// and roles come from the package, only the values from the text.

#include "installer/machine_state.h"

#include <gtest/gtest.h>

namespace vorn::installer {
namespace {

// The tests build every other path from these spellings. kDevice lies directly below kParent and
// kRecord directly below kMaker, so appending one name to kParent or kMaker gives a sibling of a
// known key, and appending one to kDevice gives a key two levels below kParent.
constexpr char kParent[] = "SOFTWARE\\PassThruSupport.04.04";
constexpr char kDevice[] = "SOFTWARE\\PassThruSupport.04.04\\Zandor Instruments - VORN";
constexpr char kMaker[] = "Software\\Zandor Instruments";
constexpr char kRecord[] = "Software\\Zandor Instruments\\VORN Package";
constexpr char kIni[] = "C:\\windows\\j2534VORN32.INI";

// Every place is in the 32-bit view, so a 64-bit key matches nothing here. kParent is listed as a
// parent but kMaker as a container: an unlisted key directly below kParent is accepted as Owned,
// while one directly below kMaker is refused.
MachinePlaces Known() {
  MachinePlaces places;
  places.ownedKeys = {{RegistryView::Bits32, kDevice}, {RegistryView::Bits32, kRecord}};
  places.parents = {{RegistryView::Bits32, kParent}};
  places.containers = {{RegistryView::Bits32, kMaker}};
  places.entries = {{kIni, "DefaultDirectory", "PresentPath"}};
  return places;
}

KeyState Key(RegistryView view, const std::string& path, KeyRole role, bool existed = true) {
  KeyState key;
  key.view = view;
  key.path = path;
  key.role = role;
  key.existed = existed;
  return key;
}

// The text is fixed at "C:\Old", which Known() doesn't contain, so finding it in a rebuilt entry
// shows that the value came from the recorded state.
EntryState Entry(const std::string& file, const std::string& section, const std::string& key) {
  EntryState entry;
  entry.file = file;
  entry.section = section;
  entry.key = key;
  entry.text = "C:\\Old";
  entry.sectionExisted = entry.fileExisted = true;
  return entry;
}

TEST(OnlyKnownPlaces, KeepsTheRecordedValuesAtTheKnownPlacesInTheirKnownRoles) {
  MachineState recorded;
  // Differs from kDevice in case alone: the match has to ignore case, and the rebuilt key has to
  // carry the known spelling.
  KeyState device =
      Key(RegistryView::Bits32, "software\\passthrusupport.04.04\\zandor instruments - vorn", KeyRole::Owned);
  device.values = {{"Name", 1, {'V', 0}}};
  KeyState maker = Key(RegistryView::Bits32, kMaker, KeyRole::Parent, false);  // an older record's role
  // Sub-key names are kept for a parent and dropped for a container, so this list has to be gone
  // once the role is corrected.
  maker.subKeys = {"VORN Driver"};
  KeyState parent = Key(RegistryView::Bits32, kParent, KeyRole::Parent);
  parent.subKeys = {"Other Vendor - Tool"};
  // A registration found by identity under another name, directly below the parent.
  KeyState renamed = Key(RegistryView::Bits32, std::string(kParent) + "\\VORN renamed", KeyRole::Owned);
  recorded.keys = {device, maker, parent, renamed};
  recorded.entries = {Entry("c:\\WINDOWS\\j2534vorn32.ini", "defaultdirectory", "presentpath")};

  std::string refused;
  const auto rebuilt = OnlyKnownPlaces(recorded, Known(), refused);
  ASSERT_TRUE(rebuilt.has_value()) << refused;
  // Four recorded keys give four rebuilt ones, in the recorded order that the indexes below rely
  // on. kRecord is known but wasn't recorded, and it isn't added.
  ASSERT_EQ(rebuilt->keys.size(), 4u);
  EXPECT_EQ(rebuilt->keys[0].path, kDevice) << "the package's own spelling";
  EXPECT_EQ(rebuilt->keys[0].values, device.values);
  EXPECT_EQ(rebuilt->keys[1].role, KeyRole::Container) << "the maker's key is never searched";
  EXPECT_FALSE(rebuilt->keys[1].existed);
  EXPECT_TRUE(rebuilt->keys[1].subKeys.empty());
  EXPECT_EQ(rebuilt->keys[2].subKeys, parent.subKeys);
  EXPECT_EQ(rebuilt->keys[3].path, std::string(kParent) + "\\VORN renamed");
  ASSERT_EQ(rebuilt->entries.size(), 1u);
  EXPECT_EQ(rebuilt->entries[0].file, kIni);
  EXPECT_EQ(rebuilt->entries[0].section, "DefaultDirectory");
  EXPECT_EQ(rebuilt->entries[0].text, "C:\\Old");
}

TEST(OnlyKnownPlaces, RefusesAStateThatNamesAnyOtherPlace) {
  struct Case {
    const char* what;
    MachineState state;
  };
  // A state with a single place leaves that place as the only possible cause of a refusal.
  const auto keyOnly = [](KeyState key) {
    MachineState state;
    state.keys = {std::move(key)};
    return state;
  };
  const auto entryOnly = [](EntryState entry) {
    MachineState state;
    state.entries = {std::move(entry)};
    return state;
  };
  // Both paths name kRecord and differ only in case, so duplicates have to be found without regard
  // to case.
  MachineState twice = keyOnly(Key(RegistryView::Bits32, kRecord, KeyRole::Owned));
  twice.keys.push_back(Key(RegistryView::Bits32, "SOFTWARE\\Zandor Instruments\\VORN PACKAGE", KeyRole::Owned));
  const Case cases[] = {
      {"another key", keyOnly(Key(RegistryView::Bits32, "Software\\Victim", KeyRole::Owned, false))},
      {"a key beside the record",
       keyOnly(Key(RegistryView::Bits32, std::string(kMaker) + "\\VORN Driver", KeyRole::Owned, false))},
      {"a known key in the other view", keyOnly(Key(RegistryView::Bits64, kRecord, KeyRole::Owned, false))},
      {"two levels below a parent",
       keyOnly(Key(RegistryView::Bits32, std::string(kDevice) + "\\Deeper", KeyRole::Owned, false))},
      {"a parent's sub-key as a parent",
       keyOnly(Key(RegistryView::Bits32, std::string(kParent) + "\\X", KeyRole::Parent, false))},
      {"a known place twice", twice},
      {"another file", entryOnly(Entry("C:\\windows\\win.ini", "DefaultDirectory", "PresentPath"))},
      {"another section", entryOnly(Entry(kIni, "Driver", "PresentPath"))},
      {"another key of the file", entryOnly(Entry(kIni, "DefaultDirectory", "Version"))},
  };
  for (const Case& c : cases) {
    // Declared anew for each case, so a reason left by an earlier case can't satisfy the check
    // that this refusal gave one.
    std::string refused;
    EXPECT_FALSE(OnlyKnownPlaces(c.state, Known(), refused).has_value()) << c.what;
    EXPECT_FALSE(refused.empty()) << c.what;
  }
}

}  // namespace
}  // namespace vorn::installer
