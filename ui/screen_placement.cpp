#include "ui/screen_placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace glimmora {
namespace {

constexpr std::int64_t kGripHeight = 20;
constexpr std::int64_t kGripWidth = 40;

// Screen edges and window positions in 64 bits: a stored position may be near the limits of
// int, where adding the window's size would overflow.
struct Span {
  std::int64_t first;  // inclusive
  std::int64_t end;    // exclusive
};

std::int64_t Overlap(Span a, Span b) {
  return std::max<std::int64_t>(0, std::min(a.end, b.end) - std::max(a.first, b.first));
}

std::int64_t DistanceTo(std::int64_t value, Span span) {
  if (value < span.first) return span.first - value;
  if (value >= span.end) return value - (span.end - 1);
  return 0;
}

// Where a frame of `length` starting at `value` goes to lie inside `span` with the least move.
std::int64_t Clamp(std::int64_t value, std::int64_t length, Span span) {
  return std::max(span.first, std::min(value, span.end - length));
}

}  // namespace

std::optional<QPoint> PlacementOnScreens(QPoint position, QSize size, const std::vector<QRect>& screens) {
  const std::int64_t x = position.x();
  const std::int64_t y = position.y();
  const Span gripX{x, x + size.width()};
  const Span gripY{y, y + kGripHeight};
  const QRect* nearest = nullptr;
  double nearestDistance = std::numeric_limits<double>::infinity();
  for (const QRect& screen : screens) {
    const Span spanX{screen.left(), std::int64_t{screen.left()} + screen.width()};
    const Span spanY{screen.top(), std::int64_t{screen.top()} + screen.height()};
    if (Overlap(gripY, spanY) == kGripHeight && Overlap(gripX, spanX) >= kGripWidth) return std::nullopt;
    const std::int64_t dx = DistanceTo(x, spanX);
    const std::int64_t dy = DistanceTo(y, spanY);
    const double distance =
        static_cast<double>(dx) * static_cast<double>(dx) + static_cast<double>(dy) * static_cast<double>(dy);
    if (distance < nearestDistance) {
      nearestDistance = distance;
      nearest = &screen;
    }
  }
  if (nearest == nullptr) return std::nullopt;
  const Span spanX{nearest->left(), std::int64_t{nearest->left()} + nearest->width()};
  const Span spanY{nearest->top(), std::int64_t{nearest->top()} + nearest->height()};
  return QPoint(static_cast<int>(Clamp(x, size.width(), spanX)), static_cast<int>(Clamp(y, size.height(), spanY)));
}

}  // namespace glimmora
