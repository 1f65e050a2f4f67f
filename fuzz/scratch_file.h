// The file a fuzz target writes each input to, for the readers that open a file by name: in
// /dev/shm when there is one (a memory file system; rewriting a file on disk thousands of
// times a second would cost more than the reader), else in /tmp.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace glimmora::fuzz {

inline const std::string& ScratchFile(const char* suffix) {
  static const std::string path = (std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
                                  std::string("/glimmora-fuzz-") + std::to_string(::getpid()) + suffix;
  static const struct RemovedAtExit {
    ~RemovedAtExit() { ::unlink(path.c_str()); }
  } removed;
  return path;
}

inline const std::string& WriteScratchFile(const char* suffix, std::string_view bytes) {
  const std::string& path = ScratchFile(suffix);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

}  // namespace glimmora::fuzz
