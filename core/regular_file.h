// Reading a data file whose name the user chose or placed: only a regular file is read (a
// FIFO would block the open or the read, a device may never end), and never more than a
// given number of bytes.
//
// Thread: any.
#pragma once

#include <cstddef>
#include <limits>
#include <string>

namespace glimmora {

struct RegularFileRead {
  bool opened = false;      // false: missing, not readable, or not a regular file
  bool readFailed = false;  // a read failed; bytes holds what came before it
  std::string bytes;
};

// Reads up to `maxBytes` bytes of a regular file. A FIFO or a device is looked at, never
// opened.
RegularFileRead ReadRegularFile(const std::string& path,
                                std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

}  // namespace glimmora
