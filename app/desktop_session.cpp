/*
 * Decides Wayland from the environment alone: WAYLAND_DISPLAY set and non-empty, or
 * XDG_SESSION_TYPE exactly "wayland".
 */
#include "app/desktop_session.h"

#include <cstdlib>
#include <string_view>

namespace glimmora {

bool IsWaylandSession() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return (display != nullptr && display[0] != '\0') || (type != nullptr && std::string_view(type) == "wayland");
}

}  // namespace glimmora
