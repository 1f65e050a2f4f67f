// The command line: help and version end the program before anything starts, the launcher
// names itself, --lights-off asks for the lamps to be switched off, anything else is refused with exit code 2.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace glimmora {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, EachArgumentHasOneMeaning) {
  struct Case {
    std::vector<const char*> arguments;
    Action action;
    const char* launcher;
  };
  // Each row gives the arguments that follow the program name, the expected action and the
  // launcher text. --verbose is refused on its own but not after --lights-off, and an empty
  // --launcher= value is an error.
  const Case cases[] = {
      {{}, Action::Run, ""},
      {{"--launcher=/usr/bin/glimmora"}, Action::Run, "/usr/bin/glimmora"},
      {{"--help"}, Action::Help, ""},
      {{"-h"}, Action::Help, ""},
      {{"--version"}, Action::Version, ""},
      {{"--launcher=/usr/bin/glimmora", "--version"}, Action::Version, "/usr/bin/glimmora"},
      {{"--lights-off"}, Action::LightsOff, ""},
      {{"--lights-off", "--verbose"}, Action::LightsOff, ""},
      {{"--launcher="}, Action::Error, ""},
      {{"--verbose"}, Action::Error, ""},
      {{"setting.dat"}, Action::Error, ""},
  };
  for (const Case& c : cases) {
    // The program name comes first, as in a real argv, so the parser gets argc including it.
    std::vector<const char*> argv = {"glimmora"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    // The failure message names the first argument, or "(none)" for the empty case.
    EXPECT_EQ(line.action, c.action) << (c.arguments.empty() ? "(none)" : c.arguments[0]);
    EXPECT_EQ(line.launcher, c.launcher);
  }
}

TEST(CommandLine, AnswersEndWithTheirExitCodes) {
  testing::internal::CaptureStdout();
  // Version prints the name and version to stdout and returns 0. An error prints its message plus
  // a help hint to stderr and returns 2.
  EXPECT_EQ(PrintCommandLineAnswer({Action::Version, "", ""}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "glimmora " GLIMMORA_VERSION "\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PrintCommandLineAnswer({Action::Error, "", "unknown argument '-x'"}), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "glimmora: unknown argument '-x'\nTry 'glimmora --help'.\n");
}

}  // namespace
}  // namespace glimmora
