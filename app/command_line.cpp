/*
 * Turns the program's arguments into one CommandLine and prints the answer for the actions that
 * end at once. ParseCommandLine reads the arguments left to right and stops at the first --help or
 * -h, --version, --lights-off or unknown argument, so that argument alone decides the action.
 * PrintCommandLineAnswer then writes help or version to stdout and an error to stderr. Run and
 * LightsOff print nothing.
 */
#include "app/command_line.h"

#include <cstdio>
#include <string_view>

namespace glimmora {
namespace {

constexpr std::string_view kLauncherOption = "--launcher=";

constexpr const char* kHelp =
    "Usage: glimmora [--help | --version | --lights-off]\n"
    "\n"
    "Glimmora, a light organ: lights driven by the sound the computer plays or records,\n"
    "through a USB light controller, the parallel port, the keyboard LEDs and DMX (OLA).\n"
    "It starts into the tray; a second start shows the running instance's window.\n"
    "\n"
    "Settings, colours, presets, language files and the effect file live in\n"
    "${XDG_DATA_HOME:-~/.local/share}/glimmora, filled with the shipped files at the first start.\n"
    "\n"
    "  --help        show this help and end\n"
    "  --version     show the version and end\n"
    "  --lights-off  switch every lamp off (USB controller, parallel port, DMX) and end;\n"
    "                run by itself when the program ends abnormally\n";

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  // Arguments after the first one that decides the action are never read: `--help --bogus` prints
  // the help and returns 0.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      line.action = CommandLine::Action::Help;
      return line;
    }
    if (argument == "--lights-off") {
      line.action = CommandLine::Action::LightsOff;
      return line;
    }
    if (argument == "--version") {
      line.action = CommandLine::Action::Version;
      return line;
    }
    // A bare "--launcher=" with no path fails the size test and becomes an unknown argument; given
    // twice, the later path wins.
    if (argument.starts_with(kLauncherOption) && argument.size() > kLauncherOption.size()) {
      line.launcher = argument.substr(kLauncherOption.size());
      continue;
    }
    line.action = CommandLine::Action::Error;
    line.error = "unknown argument '" + std::string(argument) + "'";
    return line;
  }
  return line;
}

int PrintCommandLineAnswer(const CommandLine& line) {
  switch (line.action) {
    case CommandLine::Action::Help:
      std::fputs(kHelp, stdout);
      return 0;
    case CommandLine::Action::Version:
      std::printf("glimmora %s\n", GLIMMORA_VERSION);
      return 0;
    case CommandLine::Action::Error:
      std::fprintf(stderr, "glimmora: %s\nTry 'glimmora --help'.\n", line.error.c_str());
      return 2;
    // Nothing is printed for these two actions, and 0 is returned.
    case CommandLine::Action::Run:
    case CommandLine::Action::LightsOff:
      break;
  }
  return 0;
}

}  // namespace glimmora
