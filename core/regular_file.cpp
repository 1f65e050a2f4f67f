#include "core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace glimmora {

RegularFileRead ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  RegularFileRead read;
  // stat first: opening some devices has effects of its own, and a FIFO would block the open.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return read;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return read;
  // The name may have been given to something else between the two looks.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    read.opened = true;
    char buffer[65536];
    while (read.bytes.size() < maxBytes) {
      const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, maxBytes - read.bytes.size()));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) read.readFailed = true;
      if (n <= 0) break;
      read.bytes.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return read;
}

}  // namespace glimmora
