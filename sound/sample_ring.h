// The latest captured samples: 16-bit signed, mono, 22050 Hz, newest last, and when the
// latest of them were written.
//
// As a SoundConsumer it takes the capture's deliveries: Deliver writes them.
//
// Threads: one writer (the sound server's callback thread calls Write, Clear and Delivered)
// and any number of readers (the engine thread calls Latest and WaitForDelivery). A short
// mutex guards the buffer; no call allocates.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <stop_token>

#include "sound/sound_consumer.h"

namespace glimmora {

class SampleRing : public SoundConsumer {
 public:
  static constexpr std::size_t kCapacity = 8192;  // samples, about 0.37 s

  // Appends samples; when more than kCapacity arrive at once only the last kCapacity count.
  void Write(std::span<const std::int16_t> samples);
  void Deliver(std::span<const std::int16_t> samples) override { Write(samples); }
  // Forgets everything: the ring reads as silence until new samples arrive.
  void Clear() override;
  // Copies the latest out.size() samples (at most kCapacity) into out, oldest first.
  // Samples never written read as 0.
  void Latest(std::span<std::int16_t> out) const;

  struct Tally {
    std::uint64_t version = 0;  // changes with every Write and Clear
    std::uint64_t zeros = 0;    // how many of the latest samples are 0, counted from the newest
    // steady_clock time of the latest Write, in its own ticks; 0: nothing written since the
    // ring was made or cleared.
    std::int64_t written = 0;
  };
  // What a reader needs to know whether the latest samples can have changed since it last
  // looked, whether they are silence and how old they are, without copying them.
  Tally Count() const;

  // The writer's mark after each delivery from the sound server (one delivery can take
  // several writes): wakes every WaitForDelivery.
  void Delivered() override;
  // How many deliveries were marked so far.
  std::uint64_t Deliveries() const;
  // Waits until more than `seen` deliveries were marked, until `deadline` or until a stop
  // request; returns the number of deliveries marked by then.
  std::uint64_t WaitForDelivery(std::uint64_t seen, std::chrono::steady_clock::time_point deadline,
                                std::stop_token stop) const;

 private:
  mutable std::mutex mutex_;
  std::array<std::int16_t, kCapacity> samples_{};  // guarded by mutex_
  std::size_t next_ = 0;                           // guarded by mutex_; slot of the next write
  Tally tally_{0, kCapacity, 0};                   // guarded by mutex_
  std::uint64_t deliveries_ = 0;                   // guarded by mutex_
  mutable std::condition_variable_any delivered_;
};

}  // namespace glimmora
