// Samples a capture lost on their way from the sound server: overruns the server announced
// and holes in the stream. Counted as they happen; said once on the error output, with the
// counts by then, when the capture chooses (a moment after the first, so that a burst of
// losses from one stall is said in one line).
//
// Threads: Overrun, Hole and Report on the capture's thread; Lost on any.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace glimmora {

class CaptureLosses {
 public:
  struct Counts {
    std::uint64_t overruns = 0;
    std::uint64_t holes = 0;
    std::uint64_t holeSamples = 0;
  };

  // Each returns true for the first loss: the report is then due.
  bool Overrun();
  bool Hole(std::size_t samples);
  Counts Lost() const;
  // Says on `log` what was lost so far, the first time only; nothing when nothing was lost.
  void Report(std::FILE* log);

 private:
  bool First();

  std::atomic<std::uint64_t> overruns_{0};
  std::atomic<std::uint64_t> holes_{0};
  std::atomic<std::uint64_t> holeSamples_{0};
  bool lost_ = false;
  bool reported_ = false;
};

}  // namespace glimmora
