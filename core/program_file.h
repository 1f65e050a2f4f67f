// Where the running program's own file lies (/proc/self/exe): the program's folder holds its
// loadable libraries, presets and languages, and the autostart entry names the file.
//
// Thread: any.
#pragma once

#include <string>

namespace glimmora {

// The running program's file; empty when it cannot be read.
std::string RunningProgramFile();
// The folder of the running program's file, with its trailing separator; "./" when the file
// cannot be read.
std::string RunningProgramDirectory();

}  // namespace glimmora
