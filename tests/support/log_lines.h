// The lines of a log a stand-in device writes, one record a line.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_directory.h"

namespace glimmora::testing {

// The lines of the file at `path`; none when it is missing.
inline std::vector<std::string> LogLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFileBytes(path).value_or(""));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace glimmora::testing
