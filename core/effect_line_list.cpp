#include "core/effect_line_list.h"

#include <utility>

namespace glimmora {

EffectLineList::EffectLineList() : lines_(std::make_shared<const Lines>()) {}

void EffectLineList::Replace(Lines lines) {
  std::shared_ptr<const Lines> replaced = std::make_shared<const Lines>(std::move(lines));
  {
    std::lock_guard lock(mutex_);
    lines_.swap(replaced);
    generation_.fetch_add(1, std::memory_order_release);
  }
  // The old list is freed here, outside the lock, unless the engine still holds it.
}

EffectLineList::Snapshot EffectLineList::Current() const {
  std::lock_guard lock(mutex_);
  return {lines_, generation_.load(std::memory_order_relaxed)};
}

}  // namespace glimmora
