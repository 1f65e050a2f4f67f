// Screenshots of an X server as pixels, and the CPU time of a process, for end-to-end tests.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace glimmora::testing {

class XDisplay;

// A screenshot as 24-bit pixels, read from the binary PPM that ImageMagick writes.
struct Screen {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  // 0xRRGGBB of the pixel.
  std::uint32_t At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return static_cast<std::uint32_t>(rgb[i]) << 16 | rgb[i + 1] << 8 | rgb[i + 2];
  }
};

bool ReadPpm(const std::string& path, Screen& screen);
// Saves the whole screen as `png` (kept for people to look at) and reads it back through a
// PPM beside it; false when ImageMagick failed.
bool TakeScreenshot(const XDisplay& x, const std::string& png, Screen& screen);

// User + system time of a process in clock ticks, -1 when it cannot be read.
long CpuTicks(pid_t pid);

}  // namespace glimmora::testing
