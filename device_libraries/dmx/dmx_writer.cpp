#include "dmx_writer.h"

#include <signal.h>

#include <optional>
#include <utility>

namespace glimmora::dmx {

DmxWriter::DmxWriter(std::unique_ptr<DmxTransport> transport) : transport_(std::move(transport)) {}

DmxWriter::~DmxWriter() { Stop(); }

void DmxWriter::Set(int channel, int value) {
  std::lock_guard lock(mutex_);
  const bool wasDirty = dirty_;
  if (StoreLocked(channel, value)) WakeLocked(!wasDirty);
}

void DmxWriter::Set(std::span<const int> channels, std::span<const int> values) {
  std::lock_guard lock(mutex_);
  const bool wasDirty = dirty_;
  const bool wasTogether = together_;
  bool changed = false;
  for (std::size_t i = 0; i < channels.size() && i < values.size(); ++i) {
    changed = StoreLocked(channels[i], values[i]) || changed;
  }
  if (!changed) return;
  together_ = true;
  WakeLocked(!wasDirty || !wasTogether);
}

void DmxWriter::WakeLocked(bool needed) {
  if (stopping_) return;
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { Run(); });
  } else if (needed) {
    wake_.notify_one();  // the writer waits only for the first change of a frame, or for values set together
  }
}

bool DmxWriter::StoreLocked(int channel, int value) {
  if (channel < 1 || channel > kSlotCount) return false;
  const auto byte = static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
  std::uint8_t& slot = frame_[static_cast<std::size_t>(channel - 1)];
  if (slot == byte && (dirty_ || thread_.joinable())) return false;
  slot = byte;
  dirty_ = true;
  return true;
}

void DmxWriter::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) lastFrameDeadline_ = Clock::now() + kLastFramePeriod;
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void DmxWriter::Run() {
  // A write to a socket olad has just closed must not end the process.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  Clock::time_point nextAttempt = Clock::now();
  Clock::time_point nextFrame = Clock::now();
  Clock::time_point nextTogetherFrame = Clock::now();
  std::array<std::uint8_t, kSlotCount> sending{};
  std::optional<Clock::time_point> lastSent;  // when the newest frame went out
  std::unique_lock lock(mutex_);
  for (;;) {
    const bool connected = transport_->Connected();
    // While connected, the frame is sent again after a quiet second, so olad (and the rig
    // behind it) regains the current values after a restart or a stall.
    if (connected) {
      wake_.wait_for(lock, kRefreshPeriod, [this] { return dirty_ || stopping_; });
    } else {
      wake_.wait(lock, [this] { return dirty_ || stopping_; });
    }
    // Wait out the frame period (and, while disconnected, the reconnection period) so
    // that the frame sent carries the newest values. Values set together wait only for the
    // last frame that carried values set together: a frame of single values (an effect
    // line's channels, set one by one) or a refresh never holds them back.
    for (;;) {
      const Clock::time_point paced = together_ ? nextTogetherFrame : nextFrame;
      const Clock::time_point due = connected ? paced : std::max(paced, nextAttempt);
      if (stopping_ || Clock::now() >= due) break;
      wake_.wait_until(lock, due);
    }
    // At a stop, values still pending go out at once as the last frame (with one more
    // connection attempt when olad was away), unless the writer was held up past the
    // deadline by a frame it was sending.
    const bool last = stopping_;
    if (last && (!dirty_ || Clock::now() >= lastFrameDeadline_)) break;
    sending = frame_;
    const bool together = std::exchange(together_, false);
    dirty_ = false;
    lock.unlock();

    bool sent = false;
    if (!transport_->Connected()) {
      nextAttempt = Clock::now() + kReconnectPeriod;
      transport_->Connect();
    }
    if (transport_->Connected()) sent = transport_->Send(kUniverse, sending.data(), kSlotCount);
    if (sent) lastSent = Clock::now();
    connected_ = sent;
    nextFrame = Clock::now() + kFramePeriod;
    if (together) nextTogetherFrame = nextFrame;

    lock.lock();
    if (!sent) dirty_ = true;  // keep the frame for the next connection
    if (last) break;
  }
  lock.unlock();
  // olad drops a frame whose connection closes right behind it, so the newest frame (the
  // last one, or the shutdown's zeros sent just before the stop arrived) gets a moment to be
  // read before the connection closes.
  if (lastSent) std::this_thread::sleep_until(*lastSent + kLastFrameLinger);
  transport_->Disconnect();
  connected_ = false;
}

}  // namespace glimmora::dmx
