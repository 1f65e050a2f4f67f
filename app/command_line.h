// The program's command line: --help and --version print and end; --lights-off sends every
// output device its all-off values and ends (what runs after a crash); --launcher=PATH is given
// by the launcher (bin/glimmora), which has made the user's folder the working directory:
// the preset and language lists then come from that folder instead of the program's own
// (read-only) directory, and the autostart entry starts PATH rather than the program file.
// Without arguments the program runs as it always does.
//
// Thread: main thread, before anything else.
#pragma once

#include <string>

namespace glimmora {

struct CommandLine {
  enum class Action { Run, Help, Version, LightsOff, Error };
  Action action = Action::Run;
  std::string launcher;  // empty: not started through the launcher
  std::string error;     // Action::Error: what was wrong
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// Help (stdout, 0), version (stdout, 0) or error (stderr, 2): prints and returns the exit code.
int PrintCommandLineAnswer(const CommandLine& line);

}  // namespace glimmora
