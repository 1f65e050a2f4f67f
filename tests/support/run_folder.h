// A run folder of the test's own, assembled from the shipped files only: the built program,
// its two loadable libraries and the data files of the source tree. The build's own run
// folder is never copied: running the program from it leaves the user's setting.dat,
// LedColor.dat and presets there.
#pragma once

#include <string>

namespace glimmora::testing {

// Creates `folder` with the program, its libraries and every file of data/. False when one
// of them could not be copied.
bool MakeRunFolder(const std::string& folder);

}  // namespace glimmora::testing
