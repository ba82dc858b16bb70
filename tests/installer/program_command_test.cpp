// The programs' command data as the package writes it, and what the
// runner takes from it: the wait, the program, its folder and name.

#include "installer/program_command.h"

#include <gtest/gtest.h>

namespace vorn::installer {
namespace {

TEST(ProgramCommand, ReadsTheWaitThePathAndTheArguments) {
  const auto command =
      ReadProgramCommand("120 \"C:\\Program Files\\Zandor Instruments\\VORN\\vornctl.exe\" set --address 10.0.0.1");
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->waitSeconds, 120u);
  EXPECT_EQ(command->program, "C:\\Program Files\\Zandor Instruments\\VORN\\vornctl.exe");
  EXPECT_EQ(command->arguments, "set --address 10.0.0.1");
  EXPECT_EQ(CommandLine(*command),
            "\"C:\\Program Files\\Zandor Instruments\\VORN\\vornctl.exe\" set --address 10.0.0.1");
  EXPECT_EQ(ProgramFolder(*command), "C:\\Program Files\\Zandor Instruments\\VORN");
  EXPECT_EQ(ProgramName(*command), "vornctl.exe");

  const auto bare = ReadProgramCommand("2 \"hang.exe\"");
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->waitSeconds, 2u);
  EXPECT_EQ(bare->arguments, "");
  EXPECT_EQ(CommandLine(*bare), "\"hang.exe\"");
  EXPECT_EQ(ProgramFolder(*bare), "");
  EXPECT_EQ(ProgramName(*bare), "hang.exe");
}

TEST(ProgramCommand, RefusesAnotherForm) {
  for (const char* data : {
           "",
           "\"C:\\VORN\\VORNConfig.exe\" /m",     // no wait (the form before waits)
           "0 \"C:\\VORN\\VORNConfig.exe\" /m",   // no time at all
           "86401 \"C:\\VORN\\VORNConfig.exe\"",  // more than a day
           "99999999999999999999 \"C:\\x.exe\"",  // past any number
           "120 C:\\VORN\\VORNConfig.exe /m",     // unquoted
           "120 \"C:\\VORN\\VORNConfig.exe /m",   // unclosed
           "120 \"\" /m",                         // no path
           "120  \"C:\\x.exe\"",                  // two spaces
           "120 \"C:\\x.exe\"/m",                 // an argument stuck to the path
           "-5 \"C:\\x.exe\"",
       }) {
    EXPECT_FALSE(ReadProgramCommand(data).has_value()) << data;
  }
}

}  // namespace
}  // namespace vorn::installer
