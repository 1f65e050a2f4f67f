// Looking for a whole line in a preference file, whose lines end with CR LF.
#pragma once

#include <string>

namespace glimmora::testing {

// True when `file` has `line` as one of its lines, first and last included.
inline bool HoldsLine(const std::string& file, const std::string& line) {
  return ("\r\n" + file).find("\r\n" + line + "\r\n") != std::string::npos;
}

}  // namespace glimmora::testing
