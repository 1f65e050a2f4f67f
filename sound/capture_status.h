// What the capture is doing, for other threads: its state and the device it records from.
// The moment it starts recording, and the moment it is lost, are said on the error output,
// each once until the state changes again.
//
// Threads: changed on the capture's thread (or with its lock held); read on any.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace glimmora {

enum class CaptureState {
  kStopped,     // Start not called yet
  kConnecting,  // connecting to the server or creating the record stream
  kRecording,   // the stream records (corked while nothing plays into a monitored sink)
  kLost,        // no server, no source or the stream failed: silence, retrying
};

class CaptureStatus {
 public:
  CaptureState State() const { return state_.load(std::memory_order_relaxed); }
  // The source the stream records from; empty until the stream is recording.
  std::string Device() const;

  // The first connection attempt.
  void Connecting() { state_.store(CaptureState::kConnecting, std::memory_order_relaxed); }
  // A stream is opened: connecting, except that a capture that is lost stays so (and says
  // nothing more) until a stream records.
  void Opening();
  void Recording(const std::string& device);
  // No device is recorded from any more; the state stays until the next change.
  void Closed() { SetDevice(""); }
  void Lost(const char* reason);

 private:
  void SetDevice(const std::string& device);
  void SetState(CaptureState next, const char* reason);

  std::atomic<CaptureState> state_{CaptureState::kStopped};
  mutable std::mutex mutex_;
  std::string device_;  // guarded by mutex_
};

}  // namespace glimmora
