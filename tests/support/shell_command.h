// Running a shell command from a test and keeping what it printed.
#pragma once

#include <string>

namespace glimmora::testing {

struct ShellResult {
  int exitCode = -1;   // -1 when the command could not run or was killed
  std::string output;  // stdout and stderr together
};

// Runs `command` with /bin/sh, stderr joined to stdout.
ShellResult RunShell(const std::string& command);

// The text in single quotes for the shell.
std::string ShellQuote(const std::string& text);

}  // namespace glimmora::testing
