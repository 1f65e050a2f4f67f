/*
 * Keeps the state in an atomic for reads without a lock and the device name under a mutex.
 * Recording and Lost set both, and print a line only when the state actually moves.
 */
#include "sound/capture_status.h"

#include <cstdio>

namespace glimmora {

std::string CaptureStatus::Device() const {
  std::lock_guard lock(mutex_);
  return device_;
}

void CaptureStatus::SetDevice(const std::string& device) {
  std::lock_guard lock(mutex_);
  device_ = device;
}

void CaptureStatus::Opening() {
  // A lost capture keeps kLost here, so a later Lost finds no change and prints nothing again.
  if (State() != CaptureState::kLost) state_.store(CaptureState::kConnecting, std::memory_order_relaxed);
}

void CaptureStatus::Recording(const std::string& device) {
  // The device is stored first so that the recording message prints the new name.
  SetDevice(device);
  SetState(CaptureState::kRecording, "");
}

void CaptureStatus::Lost(const char* reason) {
  SetDevice("");
  SetState(CaptureState::kLost, reason);
}

void CaptureStatus::SetState(CaptureState next, const char* reason) {
  const CaptureState previous = state_.exchange(next, std::memory_order_relaxed);
  if (next == previous) return;
  if (next == CaptureState::kRecording) {
    std::fprintf(stderr, "Glimmora: sound capture is recording from %s\n", Device().c_str());
  } else if (next == CaptureState::kLost) {
    std::fprintf(stderr, "Glimmora: no sound capture (%s); silence until the sound server answers\n", reason);
  }
}

}  // namespace glimmora
