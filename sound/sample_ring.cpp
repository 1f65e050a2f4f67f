/*
 * Holds the latest kCapacity samples in a circular buffer, with a tally under the same mutex: a
 * version bumped by each write or clear, the time of the last write, and the length of the run of
 * zeros that ends the ring. Deliveries are counted apart and wake the waiters.
 */
#include "sound/sample_ring.h"

#include <algorithm>
#include <chrono>

namespace glimmora {

void SampleRing::Write(std::span<const std::int16_t> samples) {
  // Only the last kCapacity samples of an oversized write would survive, so the rest are skipped.
  if (samples.size() > kCapacity) samples = samples.last(kCapacity);
  const auto sound = std::find_if(samples.rbegin(), samples.rend(), [](std::int16_t s) { return s != 0; });
  const auto zeros = static_cast<std::uint64_t>(sound - samples.rbegin());
  const std::int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
  std::lock_guard lock(mutex_);
  ++tally_.version;
  tally_.written = now;
  // An all-zero write extends the trailing run, and any sound resets it to the zeros after its
  // last nonzero sample: a run of 100, then a write of [0, 5, 0, 0], gives 2.
  tally_.zeros = sound == samples.rend() ? tally_.zeros + zeros : zeros;
  const std::size_t first = std::min(samples.size(), kCapacity - next_);
  std::copy_n(samples.begin(), first, samples_.begin() + static_cast<std::ptrdiff_t>(next_));
  std::copy(samples.begin() + static_cast<std::ptrdiff_t>(first), samples.end(), samples_.begin());
  next_ = (next_ + samples.size()) % kCapacity;
}

void SampleRing::Clear() {
  std::lock_guard lock(mutex_);
  samples_.fill(0);
  ++tally_.version;
  // Zeros now cover the whole ring, and a write time of 0 makes it stale under any finite limit.
  tally_.zeros = kCapacity;
  tally_.written = 0;
}

SampleRing::Tally SampleRing::Count() const {
  std::lock_guard lock(mutex_);
  return tally_;
}

void SampleRing::Delivered() {
  {
    std::lock_guard lock(mutex_);
    ++deliveries_;
  }
  delivered_.notify_all();
}

std::uint64_t SampleRing::Deliveries() const {
  std::lock_guard lock(mutex_);
  return deliveries_;
}

std::uint64_t SampleRing::WaitForDelivery(std::uint64_t seen, std::chrono::steady_clock::time_point deadline,
                                          std::stop_token stop) const {
  std::unique_lock lock(mutex_);
  delivered_.wait_until(lock, stop, deadline, [&] { return deliveries_ > seen; });
  return deliveries_;
}

void SampleRing::Latest(std::span<std::int16_t> out) const {
  if (out.size() > kCapacity) out = out.last(kCapacity);
  std::lock_guard lock(mutex_);
  const std::size_t start = (next_ + kCapacity - out.size()) % kCapacity;
  const std::size_t first = std::min(out.size(), kCapacity - start);
  std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(start), first, out.begin());
  std::copy_n(samples_.begin(), out.size() - first, out.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace glimmora
