/*
 * Checks how a command line becomes arguments, a mode, a quiet flag and an installer-run answer.
 * The mode cases pass through SplitArguments first, because the mode is taken from split
 * arguments, while the quiet and installer checks take the raw line. The table loops print the
 * line with a failure, since all cases of a table share one assertion.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace vorn::testing {
namespace {

struct SplitCase {
  const char* line;
  std::vector<std::string> arguments;
};

TEST(SplitArguments, FollowsTheWindowsRules) {
  // Inside quotes a doubled quote yields one literal quote. Two backslashes before a quote yield
  // one backslash and the quote still opens, so a\\"b c" gives a\b c; a single backslash makes the
  // quote literal instead. An empty line still gives one argument, the empty program name.
  const SplitCase cases[] = {
      {"VORNConfig.exe", {"VORNConfig.exe"}},
      {"\"C:\\Program Files\\VORN\\VORNConfig.exe\" create /m",
       {"C:\\Program Files\\VORN\\VORNConfig.exe", "create", "/m"}},
      {"a.exe  \t x   delete ", {"a.exe", "x", "delete"}},
      {"a.exe \"two words\" \"\"", {"a.exe", "two words", ""}},
      {"a.exe de\"le\"te", {"a.exe", "delete"}},
      {"a.exe \"say \"\"hi\"\"\"", {"a.exe", "say \"hi\""}},
      {"a.exe C:\\dir\\ x", {"a.exe", "C:\\dir\\", "x"}},
      {"a.exe a\\\\\"b c\"", {"a.exe", "a\\b c"}},
      {"a.exe a\\\"b", {"a.exe", "a\"b"}},
      {"\"C:\\un closed", {"C:\\un closed"}},
      {"\"C:\\x\\VORNConfig\".exe delete", {"C:\\x\\VORNConfig.exe", "delete"}},
      {"C:\\Program\" \"Files\\a.exe x", {"C:\\Program Files\\a.exe", "x"}},
      {"", {""}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(SplitArguments(c.line), c.arguments) << c.line;
  }
}

struct ModeCase {
  const char* line;
  Mode mode;
};

TEST(ModeFromArguments, TakesTheFirstArgumentThatIsNotAFlag) {
  // The first non-flag argument settles the mode: in "x delete" the x ends the search and the
  // dialog opens, whereas "delete x" deletes. Quotes are gone before the word is compared, but a
  // blank kept inside them spoils the match.
  const ModeCase cases[] = {
      {"VORNConfig.exe", Mode::Dialog},
      {"VORNConfig.exe delete", Mode::Delete},
      {"VORNConfig.exe DELETE", Mode::Delete},
      {"VORNConfig.exe Delete", Mode::Delete},
      {"VORNConfig.exe CrEaTe", Mode::Create},
      {"VORNConfig.exe create /m", Mode::Create},
      {"VORNConfig.exe /m create", Mode::Create},
      {"VORNConfig.exe /delete", Mode::Dialog},
      {"VORNConfig.exe -delete", Mode::Dialog},
      {"VORNConfig.exe x delete", Mode::Dialog},
      {"VORNConfig.exe delete x", Mode::Delete},
      {"VORNConfig.exe \"delete\"", Mode::Delete},
      {"VORNConfig.exe \"delete \"", Mode::Dialog},
      {"VORNConfig.exe \"\" delete", Mode::Delete},  // an empty argument is no mode word
      {"\"C:\\x\\VORNConfig\".exe delete", Mode::Delete},
      {"delete", Mode::Dialog},  // argument 0 is the program, never the mode word
  };
  for (const ModeCase& c : cases) {
    EXPECT_EQ(ModeFromArguments(SplitArguments(c.line)), c.mode) << c.line;
  }
}

// The raw ending is compared, so " /m" passes without any program name, while "/m" lacks the blank
// and "/m " has one too many.
TEST(IsQuietCommandLine, NeedsExactlyBlankSlashSmallMAtTheEnd) {
  EXPECT_TRUE(IsQuietCommandLine("VORNConfig.exe create /m"));
  EXPECT_TRUE(IsQuietCommandLine("\"C:\\x\\VORNConfig.exe\" /m"));
  EXPECT_TRUE(IsQuietCommandLine(" /m"));
  EXPECT_FALSE(IsQuietCommandLine("VORNConfig.exe create /M"));
  EXPECT_FALSE(IsQuietCommandLine("VORNConfig.exe create/m"));
  EXPECT_FALSE(IsQuietCommandLine("VORNConfig.exe create /m "));
  EXPECT_FALSE(IsQuietCommandLine("/m"));
  EXPECT_FALSE(IsQuietCommandLine(""));
}

TEST(IsInstallerRun, CreateDeleteOrQuietModeButNotTheDialog) {
  struct Case {
    const char* line;
    bool installer;
  };
  // The quoted path followed by /m alone has the dialog's mode, so only its quiet ending makes it
  // an installer run; "create/m" and "/M" meet neither condition.
  const Case cases[] = {
      {"VORNConfig.exe create /m", true},       {"VORNConfig.exe create", true}, {"VORNConfig.exe DELETE", true},
      {"\"C:\\x y\\VORNConfig.exe\" /m", true}, {"VORNConfig.exe", false},       {"VORNConfig.exe /delete", false},
      {"VORNConfig.exe create/m", false},       {"VORNConfig.exe /M", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInstallerRun(c.line), c.installer) << c.line;
}

}  // namespace
}  // namespace vorn::testing
