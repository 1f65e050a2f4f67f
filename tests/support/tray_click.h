// Showing the program's window with a left click on its tray icon.
#pragma once

#include <sys/types.h>

#include <functional>

#include "tests/support/child_wait.h"
#include "tests/support/x_windows.h"

namespace glimmora::testing {

// Left-clicks the icon at (x, y) until `shown` holds, at most three times, five seconds
// apart: on a loaded machine a click on the icon was at times followed by no window, and a
// left click only ever shows the window, so clicking again is safe. True once `shown` holds.
inline bool ClickTrayIconUntil(const XDisplay& display, pid_t pid, int x, int y, const std::function<bool()>& shown) {
  for (int click = 0; click < 3 && !shown(); ++click) {
    display.Press(x, y, 1);
    WaitWhileRunning(pid, shown, 5);
  }
  return shown();
}

}  // namespace glimmora::testing
