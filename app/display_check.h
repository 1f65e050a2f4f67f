// The program needs a graphical desktop. Checked before the toolkit starts, so that a start
// without one ends with a plain message instead of the toolkit's abort.
#pragma once

namespace glimmora {

// Returns when the toolkit can reach a display: an X server that accepts the connection
// (DISPLAY), a Wayland session the toolkit may use instead (WAYLAND_DISPLAY, no platform
// forced), or a platform other than xcb chosen through QT_QPA_PLATFORM. Otherwise prints why
// on stderr and ends the process with exit code 1.
void RequireDisplay();

}  // namespace glimmora
