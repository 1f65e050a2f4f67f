// Plays clips of 22050 Hz mono 16-bit sound, one after the other, into the default sink of
// the sound server the process points at, for the benchmarks that run the real program on
// music. Each clip follows some seconds of silence, so that the stream is running and its
// latency tells when the clip's first sample is heard, and so that the program hears a pause
// between clips. The stream's buffer holds two seconds, so that a busy machine does not
// starve the sink (a gap would move every later beat).
//
// Thread: Start and the destructor on one thread; Origin on any. The clips must outlive the
// player.
#pragma once

#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace glimmora {

class ClipPlayer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kRate = 22050;
  static constexpr int kChunk = kRate / 100;  // 10 ms

  ClipPlayer(std::vector<std::span<const std::int16_t>> clips, int silenceSeconds)
      : clips_(std::move(clips)), silenceChunks_(silenceSeconds * 100), origins_(clips_.size()) {}
  ClipPlayer(const ClipPlayer&) = delete;
  ClipPlayer& operator=(const ClipPlayer&) = delete;
  ~ClipPlayer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (stream_ != nullptr) pa_simple_free(stream_);
  }

  bool Start() {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 1};
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(2'000'000, &spec));
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    stream_ = pa_simple_new(nullptr, "glimmora bench", PA_STREAM_PLAYBACK, nullptr, "music", &spec, nullptr,
                            &attributes, nullptr);
    if (stream_ == nullptr) return false;
    thread_ = std::thread([this] { Play(); });
    return true;
  }
  // When clip `index`'s first sample was heard, once known.
  std::optional<Clock::time_point> Origin(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return origins_[index];
  }
  // True once every clip has been written (the last one is heard about the latency later).
  bool Done() const { return done_; }

 private:
  void Play() {
    const std::vector<std::int16_t> silence(kChunk, 0);
    for (std::size_t clip = 0; clip < clips_.size() && !stop_; ++clip) {
      for (int c = 0; c < silenceChunks_ && !stop_; ++c)
        pa_simple_write(stream_, silence.data(), silence.size() * sizeof(std::int16_t), nullptr);
      {
        std::lock_guard lock(mutex_);
        origins_[clip] = Clock::now() + std::chrono::microseconds(pa_simple_get_latency(stream_, nullptr));
      }
      const std::span<const std::int16_t> samples = clips_[clip];
      for (std::size_t at = 0; at + kChunk <= samples.size() && !stop_; at += kChunk)
        pa_simple_write(stream_, samples.data() + at, kChunk * sizeof(std::int16_t), nullptr);
    }
    done_ = true;
  }

  const std::vector<std::span<const std::int16_t>> clips_;
  const int silenceChunks_;
  pa_simple* stream_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  mutable std::mutex mutex_;
  std::vector<std::optional<Clock::time_point>> origins_;  // guarded by mutex_
};

}  // namespace glimmora
