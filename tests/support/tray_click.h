// Clicking the program's tray icon where it is now.
//
// The tray host lays its icons out again after embedding one: trayer, sized to its icons and
// aligned right, grows its panel and moves it left, so an icon read at its first sight can be
// a few pixels away from where it ends up, and a click there reaches nothing. A position is
// trusted only once two reads 100 ms apart agree, and it is read again before every click.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_wait.h"
#include "tests/support/x_windows.h"

namespace glimmora::testing {

// The one tray icon of this name once its position has settled; none after five seconds.
inline std::optional<XWindow> SettledTrayIcon(const XDisplay& display, const std::string& name) {
  std::optional<XWindow> last;
  for (int read = 0; read < 50; ++read) {
    const std::vector<XWindow> icons = display.TrayIcons(name);
    if (icons.size() == 1) {
      const XWindow& icon = icons[0];
      if (last && last->x == icon.x && last->y == icon.y && last->width == icon.width && last->height == icon.height) {
        return icon;
      }
      last = icon;
    } else {
      last.reset();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

// Presses a button on the icon's centre (1 left, 3 right). False when no settled icon exists.
inline bool PressTrayIcon(const XDisplay& display, const std::string& name, int button) {
  const std::optional<XWindow> icon = SettledTrayIcon(display, name);
  if (!icon) return false;
  display.Press(icon->x + icon->width / 2, icon->y + icon->height / 2, button);
  return true;
}

// Left-clicks the icon and waits up to ten seconds, while the program runs, for `shown`.
inline bool ClickTrayIconUntil(const XDisplay& display, pid_t pid, const std::string& name,
                               const std::function<bool()>& shown) {
  return PressTrayIcon(display, name, 1) && WaitWhileRunning(pid, shown, 10);
}

}  // namespace glimmora::testing
