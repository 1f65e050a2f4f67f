// A Wayland compositor of the test's own: weston with its headless backend (pixman renderer,
// so the screen has pixels), --debug for its screenshooter, and no idle blanking, in a
// network namespace of its own with only loopback and a private runtime directory. It runs
// as root as well. The destructor stops it by its process id.
//
// Thread: the test's thread only.
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/support/screen.h"

namespace glimmora::testing {

class WestonSession {
 public:
  WestonSession(int width, int height);
  ~WestonSession();
  WestonSession(const WestonSession&) = delete;
  WestonSession& operator=(const WestonSession&) = delete;

  // True once weston accepts clients.
  bool Running() const { return pid_ > 0; }
  // The compositor's socket as an absolute path, for WAYLAND_DISPLAY.
  std::string Socket() const { return dir_ + "/wayland-test"; }
  // Saves the whole screen as `png` (kept for people to look at) and reads it back; false
  // when the screenshooter or ImageMagick failed.
  bool TakeScreenshot(const std::string& png, Screen& screen) const;
  // weston's own log, for failure messages.
  std::string Log() const;

 private:
  std::string dir_;
  pid_t pid_ = -1;
};

}  // namespace glimmora::testing
