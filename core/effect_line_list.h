// The effect line list: the step and delay lines of the loaded effect, in file order.
// LoadEffect replaces it as a whole, on the main thread or on the engine thread; the effect
// step works on the list it last took and reads only that copy, so a replacement never tears
// a line the step is reading. Replacing swaps a pointer under a short lock; taking the list
// copies the pointer under the same lock, and the engine does so only when the generation
// tells it the list was replaced, so a pass that loads nothing neither locks nor allocates.
//
// Thread: any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace glimmora {

class EffectLineList {
 public:
  using Lines = std::vector<std::string>;
  struct Snapshot {
    std::shared_ptr<const Lines> lines;  // never null
    std::uint64_t generation = 0;
  };

  EffectLineList();

  void Replace(Lines lines);
  // The list in force and its generation, taken together.
  Snapshot Current() const;
  // Grows by one with every Replace; 0 for the empty list at start.
  std::uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const Lines> lines_;  // guarded by mutex_
  std::atomic<std::uint64_t> generation_{0};
};

}  // namespace glimmora
