#include "dmx_writer.h"

#include <signal.h>

#include <optional>
#include <utility>

namespace glimmora::dmx {

DmxWriter::DmxWriter(std::unique_ptr<DmxTransport> transport) : transport_(std::move(transport)) {}

DmxWriter::~DmxWriter() { Stop(); }

void DmxWriter::Set(int channel, int value) {
  if (channel < 1 || channel > kSlotCount) return;
  const auto byte = static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
  std::lock_guard lock(mutex_);
  std::uint8_t& slot = frame_[static_cast<std::size_t>(channel - 1)];
  if (slot == byte && (dirty_ || thread_.joinable())) return;
  slot = byte;
  const bool wasDirty = dirty_;
  dirty_ = true;
  if (stopping_) return;
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { Run(); });
  } else if (!wasDirty) {
    wake_.notify_one();  // the writer only waits for the first change of a frame
  }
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
    // that the frame sent carries the newest values.
    const Clock::time_point due = connected ? nextFrame : std::max(nextFrame, nextAttempt);
    wake_.wait_until(lock, due, [this] { return stopping_; });
    // At a stop, values still pending go out at once as the last frame (with one more
    // connection attempt when olad was away), unless the writer was held up past the
    // deadline by a frame it was sending.
    const bool last = stopping_;
    if (last && (!dirty_ || Clock::now() >= lastFrameDeadline_)) break;
    sending = frame_;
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
