// The in-memory registry against the behaviour every registry binding shares.

#include "tests/support/memory_registry.h"
#include "tests/store/registry_conformance.h"

namespace vorn::testing {
namespace {

struct MemoryHarness {
  MemoryRegistry memory;
  Registry& registry() { return memory; }
  void MakeUnopenable(RegView view, const std::string& path) { memory.SetUnopenable(view, path); }
  void MakeReadOnly(RegView view, const std::string& path) { memory.SetReadOnly(view, path); }
  ~MemoryHarness() { EXPECT_EQ(memory.OpenHandleCount(), 0u) << "a key was left open"; }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Memory, RegistryConformance, ::testing::Types<MemoryHarness>);

}  // namespace
}  // namespace vorn::testing
