// Where a window may open: a stored position that leaves the window out of reach (a monitor
// that is gone, a hand-edited settings file, a huge number) is moved onto the nearest screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

namespace glimmora {

// The position to move a window frame of `size` at `position` to, or nothing when it can be
// reached where it is: a strip along its top edge (where the title bar is) lies on one of
// the `screens` (their available areas), high enough to grab and at least a few buttons wide.
// Otherwise the frame goes to the screen nearest to its top-left corner, moved as little as
// needed to lie inside it (top-left first when it is larger than the screen).
std::optional<QPoint> PlacementOnScreens(QPoint position, QSize size, const std::vector<QRect>& screens);

}  // namespace glimmora
