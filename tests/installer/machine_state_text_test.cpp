// The machine state's text form: what the package's actions hand each other
// and keep in the registry comes back field for field, and the decoder takes
// nothing but the encoder's exact form.

#include "installer/machine_state_text.h"

#include <gtest/gtest.h>

namespace vorn::installer {
namespace {

// Every field with a value that could trip a text form: bytes 0 and 255,
// spaces, separators, brackets, an absent and an empty entry.
MachineState Sample() {
  MachineState state;
  KeyState owned;
  owned.view = RegistryView::Bits64;
  owned.path = "SOFTWARE\\PassThruSupport.04.04\\Zandor Instruments - VORN";
  owned.role = KeyRole::Owned;
  owned.existed = true;
  owned.values = {{"Name", 1, {'V', 'O', 'R', 'N', 0}},
                  {"", 3, {}},
                  {"Blob; with [brackets] {}", 0xFFFFFFFFu, {0, 255, ';', ' ', 'x'}}};
  KeyState parent;
  parent.path = "SOFTWARE\\PassThruSupport.04.04";
  parent.role = KeyRole::Parent;
  parent.subKeys = {"Other Vendor - Tool", "a b;c"};
  KeyState container;
  container.path = "Software\\Zandor Instruments";
  container.role = KeyRole::Container;
  container.existed = true;
  state.keys = {owned, parent, container};
  EntryState present;
  present.file = "C:\\windows\\j2534VORN32.INI";
  present.section = "DefaultDirectory";
  present.key = "PresentPath";
  present.text = "C:\\Program Files (x86)\\Zandor Instruments\\VORN";
  present.sectionExisted = true;
  present.fileExisted = true;
  EntryState empty = present;
  empty.text = "";
  EntryState absent = present;
  absent.text.reset();
  absent.sectionExisted = false;
  state.entries = {present, empty, absent};
  return state;
}

TEST(MachineStateText, ComesBackFieldForField) {
  const MachineState state = Sample();
  const std::string text = Encode(state);
  const auto decoded = Decode(text);
  ASSERT_TRUE(decoded.has_value()) << text;
  EXPECT_TRUE(*decoded == state);
  EXPECT_EQ(Encode(*decoded), text);
  // An installer formatting the text must find nothing to replace.
  EXPECT_EQ(text.find_first_of("[]{}\r\n"), std::string::npos) << text;
  for (char c : text) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << static_cast<int>(c);
}

TEST(MachineStateText, TheEmptyStateIsTheEmptyText) {
  EXPECT_EQ(Encode(MachineState{}), "");
  const auto decoded = Decode("");
  ASSERT_TRUE(decoded.has_value());
  EXPECT_TRUE(decoded->keys.empty() && decoded->entries.empty());
}

TEST(MachineStateText, RefusesAnythingButTheEncodersForm) {
  const std::string key = "K 32 x536f667477617265 1 1;";
  ASSERT_TRUE(Decode(key).has_value()) << "the well-formed base of the cases below";
  const char* malformed[] = {
      "K 32 x536f667477617265 1 1",             // no closing separator
      "K 16 x536f667477617265 1 1;",            // no such view
      "K 32 x536f667477617265 3 1;",            // no such role
      "K 32 x536f667477617265 1 2;",            // not a flag
      "K 32 536f667477617265 1 1;",             // hex without its mark
      "K 32 x536F667477617265 1 1;",            // upper-case digits
      "K 32 x536f66747761726 1 1;",             // half a byte
      "K 32 x536f6677g7617265 1 1;",            // not a digit
      "K 32 x53 6f 1 1;",                       // a field too many
      "K  32 x536f667477617265 1 1;",           // two spaces
      " K 32 x536f667477617265 1 1;",           // a leading space
      "K 32 x536f667477617265 1 1 ;",           // a trailing space
      "K 32 x536f667477617265 1 1;;",           // an empty record
      "V x4e 1 x56;",                           // a value before any key
      "S x4e;",                                 // a sub-key before any key
      "K 32 x53 1 1;V x4e 01 x56;",             // a leading zero
      "K 32 x53 1 1;V x4e -1 x56;",             // a sign
      "K 32 x53 1 1;V x4e 4294967296 x56;",     // past 32 bits
      "K 32 x53 1 1;S x4e;V x4e 1 x56;",        // a value after a sub-key
      "E x43 x44 x50 1 x41 1 1;K 32 x53 1 1;",  // a key after the entries
      "E x43 x44 x50 0 x41 1 1;",               // an absent entry with a text
      "E x43 x44 x50 1 x41 1;",                 // a field short
      "Q x43;",                                 // no such record
  };
  for (const char* text : malformed) EXPECT_FALSE(Decode(text).has_value()) << text;
}

}  // namespace
}  // namespace vorn::installer
