// What VORNConfig.exe tells its caller, from the failure lists of a run.
#include "app/run_outcome.h"

#include <gtest/gtest.h>

#include "store/registration_variant.h"

namespace vorn::testing {
namespace {

// Replaces the system's error text so that the expected lines do not depend on the machine or its
// language. Only code 5 has a text of its own; 8 and 32 share the other.
std::string FakeReason(WindowsStatus status) {
  return status == WindowsStatus(5) ? "Access is denied." : "Some other reason.";
}

TEST(RunOutcome, EachFailureIsALineAndAnyMakesTheStatusOne) {
  WriteFailures registry;
  // The first entry names a value and is worded as that value "of" its place; the second leaves
  // the value empty, which stands for the whole key, and is worded as the place alone.
  registry.Add({&kRegistration0404View64, {}, "Logging", WindowsStatus(5)});
  registry.Add({&kRegistration0500View32, {}, {}, WindowsStatus(5)});
  WriteFailures file;
  file.Add({nullptr, "ZIVORN.ini", "[VendorInformation] DebugLevel", WindowsStatus(32)});
  struct Case {
    const char* title;
    // The order of the lists sets the order of the lines: the two registry failures come before
    // the one for the file.
    std::vector<const WriteFailures*> lists;
    bool dialogStarted;
    // Used only when dialogStarted is false; without a code the line says "it never started"
    // instead of giving a Windows error.
    std::optional<WindowsStatus> cause;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"nothing failed", {}, true, std::nullopt, {}},
      {"values, keys and files",
       {&registry, &file},
       true,
       std::nullopt,
       {"\"Logging\" of the API 04.04 registration (64-bit view): Access is denied. (Windows error 5)",
        "the API 05.00 registration (32-bit view): Access is denied. (Windows error 5)",
        "\"[VendorInformation] DebugLevel\" of ZIVORN.ini: Some other reason. (Windows error 32)"}},
      {"the dialog never came up, reason known",
       {},
       false,
       WindowsStatus(8),
       {"the main dialog could not be created (Some other reason. (Windows error 8)): no registration was written "
        "or repaired"}},
      {"the dialog never came up, reason unknown",
       {},
       false,
       std::nullopt,
       {"the main dialog could not be created (it never started): no registration was written or repaired"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    RunOutcome outcome(FakeReason);
    for (const WriteFailures* list : c.lists) {
      if (list != nullptr) outcome.Add(*list);
    }
    if (!c.dialogStarted) outcome.DialogNotStarted(c.cause);
    EXPECT_EQ(outcome.Lines(), c.lines);
    // The status does not count failures: the case with three lines ends with 1, just like those
    // with one.
    EXPECT_EQ(outcome.ExitStatus(), c.lines.empty() ? 0 : 1);
  }
}

// No WriteFailure is added here, yet the status is 1: the reason alone becomes a line, with the
// closing words appended by RunOutcome.
TEST(RunOutcome, ARunThatWroteNothingSaysWhyAndEndsWithOne) {
  RunOutcome outcome(FakeReason);
  outcome.NothingWritten("another program kept the VORN settings busy for 30 s");
  EXPECT_EQ(outcome.Lines(), std::vector<std::string>{"another program kept the VORN settings busy for 30 s: no "
                                                      "registration was written or repaired"});
  EXPECT_EQ(outcome.ExitStatus(), 1);
}

}  // namespace
}  // namespace vorn::testing
