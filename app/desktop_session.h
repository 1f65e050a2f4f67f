// Which way the program reaches the keyboard. On an X11 session X does it all: the lock keys
// through XKB and XTest, the hotkeys through the X Input extension. On a Wayland session
// Xwayland's keyboard is not the real one and an X program sees keys only while one of its
// windows has the focus, so the lock-key LEDs go through the kernel's LED class and the
// hotkeys through the desktop's GlobalShortcuts portal. The same holds when no X display
// answers at all.
#pragma once

namespace glimmora {

// True when WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland".
bool IsWaylandSession();

}  // namespace glimmora
