/*
 * TakeScreenshot captures the root window as a PNG, converts it to a binary PPM with ImageMagick,
 * reads it with ReadPpm and deletes the PPM. CpuTicks sums utime and stime from /proc.
 */
#include "tests/support/screen.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/x_windows.h"

namespace glimmora::testing {

bool ReadPpm(const std::string& path, Screen& screen) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> screen.width >> screen.height >> max;
  // Consumes the single whitespace byte after the maximum value so the pixel bytes start at the
  // next read.
  in.get();
  if (magic != "P6" || max != 255 || screen.width <= 0 || screen.height <= 0) return false;
  screen.rgb.resize(static_cast<std::size_t>(screen.width) * screen.height * 3);
  in.read(reinterpret_cast<char*>(screen.rgb.data()), static_cast<std::streamsize>(screen.rgb.size()));
  // False when the file held fewer than width * height * 3 pixel bytes.
  return static_cast<bool>(in);
}

bool TakeScreenshot(const XDisplay& x, const std::string& png, Screen& screen) {
  const std::string ppm = png + ".ppm";
  x.Run("import -window root " + png);
  if (std::system(("convert " + png + " " + ppm).c_str()) != 0) return false;
  const bool read = ReadPpm(ppm, screen);
  std::remove(ppm.c_str());
  return read;
}

long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(in, text);
  // The command name is in parentheses and may itself contain spaces or ')'. Fields are therefore
  // counted from the last ')', and what follows ") " begins at the state field.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = -1;
  long stime = -1;
  // After the command name: state is field 3, utime field 14, stime field 15.
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stol(field);
    if (n == 15) stime = std::stol(field);
  }
  return utime < 0 || stime < 0 ? -1 : utime + stime;
}

}  // namespace glimmora::testing
