/*
 * Probes the display through environment variables and, for X, a trial connection before the
 * toolkit starts. It returns when a display is reachable; otherwise it prints why and ends the
 * process.
 */
#include "app/display_check.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace glimmora {
namespace {

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

void RequireDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // A platform forced to anything not starting with "xcb" is left to the toolkit unchecked.
  if (Set(platform) && std::string_view(platform).substr(0, 3) != "xcb") return;
  const char* display = std::getenv("DISPLAY");
  if (Set(display)) {
    if (Display* connection = XOpenDisplay(nullptr)) {
      XCloseDisplay(connection);
      return;
    }
  } else if (!Set(platform) && Set(std::getenv("WAYLAND_DISPLAY"))) {
    return;
  }
  if (Set(display)) {
    std::fprintf(stderr, "glimmora: cannot connect to the X server at DISPLAY=%s; Glimmora needs a graphical desktop\n",
                 display);
  } else {
    std::fprintf(stderr, "glimmora: no display (DISPLAY is not set); start Glimmora from a graphical desktop\n");
  }
  // _exit skips the normal flushing of stdio, so every stream is flushed first.
  std::fflush(nullptr);
  _exit(1);
}

}  // namespace glimmora
