// A thread of its own that hands frames to a device, so that a slow or hung device never holds
// up the caller. Post stores the frame and returns at once; a frame not yet sent is replaced by
// a newer one (the latest frame wins), merged with it when the frames carry more than values
// that the newer one replaces. Stop sends a frame still pending, waits for a send under
// way, and ends the thread: after it, every frame posted before has been sent or replaced.
// Flush waits, without ending the thread, until every frame posted before has been sent or
// replaced (at once once the thread has ended). ThreadId names the sender's thread to the
// kernel, for its scheduling.
//
// Thread: Post from any thread; Flush and Stop from any thread but the sender's; the send function
// runs on the sender's thread only.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

namespace glimmora {

template <typename Frame>
class LatestFrameSender {
 public:
  using Send = std::function<void(const Frame&)>;
  // The frame that goes out in place of an older one not yet sent and a newer one.
  using Merge = std::function<Frame(const Frame& older, Frame newer)>;

  explicit LatestFrameSender(Send send, Merge merge = nullptr)
      : send_(std::move(send)), merge_(std::move(merge)), thread_([this](std::stop_token stop) { Run(stop); }) {}
  ~LatestFrameSender() { Stop(); }
  LatestFrameSender(const LatestFrameSender&) = delete;
  LatestFrameSender& operator=(const LatestFrameSender&) = delete;

  void Post(const Frame& frame) {
    bool waking = false;
    {
      std::lock_guard lock(mutex_);
      // With a frame already pending the thread is not waiting: it takes this one next.
      waking = !pending_.has_value();
      pending_ = pending_ && merge_ ? merge_(*pending_, frame) : frame;
    }
    if (waking) wake_.notify_one();
  }

  void Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return ended_ || (!pending_ && !sending_); });
  }

  // The kernel's id of the sender's thread.
  pid_t ThreadId() const { return threadId_.get(); }

  void Stop() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();
  }

 private:
  void Run(std::stop_token stop) {
    started_.set_value(gettid());
    std::unique_lock lock(mutex_);
    for (;;) {
      // Once stopped, the wait returns at once: a pending frame still goes out, then the loop ends.
      if (!wake_.wait(lock, stop, [this] { return pending_.has_value(); })) break;
      const Frame frame = *std::exchange(pending_, std::nullopt);
      sending_ = true;
      lock.unlock();
      send_(frame);
      lock.lock();
      sending_ = false;
      if (!pending_) idle_.notify_all();
    }
    ended_ = true;
    idle_.notify_all();
  }

  Send send_;
  Merge merge_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::condition_variable idle_;
  std::optional<Frame> pending_;  // guarded by mutex_
  bool sending_ = false;          // guarded by mutex_
  bool ended_ = false;            // guarded by mutex_
  std::promise<pid_t> started_;   // set by the thread as it starts
  std::shared_future<pid_t> threadId_ = started_.get_future().share();
  std::jthread thread_;  // last, so that it starts once the members above exist
};

}  // namespace glimmora
