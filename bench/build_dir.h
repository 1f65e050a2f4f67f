// The build folder of a benchmark program, which lies in the build's bench/ folder; with a
// trailing slash.
#pragma once

#include <unistd.h>

#include <climits>
#include <string>

namespace glimmora {

inline std::string BuildDir() {
  char path[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string self(path, length > 0 ? static_cast<std::size_t>(length) : 0);
  self.erase(self.rfind('/'));
  return self.substr(0, self.rfind('/') + 1);
}

}  // namespace glimmora
