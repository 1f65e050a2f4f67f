/*
 * Owns a PulseAudio threaded mainloop and the PulseConnection running on it. Start makes both and
 * the first attempt. SelectSource passes a new choice on under the loop lock, and the connection
 * reads it back through Source.
 */
#include "sound/platform/pulse_capture.h"

#include <unistd.h>

#include <future>

#include "sound/platform/pulse_connection.h"

namespace glimmora {

PulseCapture::PulseCapture(SoundConsumer& consumer) : consumer_(consumer) {}

std::string PulseCapture::Source() const {
  std::lock_guard lock(choiceMutex_);
  return choice_;
}

void PulseCapture::SelectSource(const std::string& name) {
  {
    std::lock_guard lock(choiceMutex_);
    choice_ = name.empty() ? std::string(kPlayedSound) : name;
  }
  // Before Start there is no connection: the choice is only stored and read at the first Retarget.
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_lock(loop_);
  connection_->ChoiceChanged();
  pa_threaded_mainloop_unlock(loop_);
}

PulseCapture::~PulseCapture() {
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_lock(loop_);
  // Close runs under the lock. The loop is stopped before connection_ is destroyed, because its
  // callbacks point into it.
  connection_->Close();
  pa_threaded_mainloop_unlock(loop_);
  pa_threaded_mainloop_stop(loop_);
  connection_.reset();
  pa_threaded_mainloop_free(loop_);
}

bool PulseCapture::Start() {
  // A second Start reports whether the first succeeded.
  if (started_) return loop_ != nullptr;
  started_ = true;
  pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
  if (loop == nullptr) return false;
  if (pa_threaded_mainloop_start(loop) < 0) {
    pa_threaded_mainloop_free(loop);
    return false;
  }
  // The capture thread's id, from the thread itself. The request is queued under the lock:
  // the thread may run it before the queueing call has finished with it.
  std::promise<pid_t> threadId;
  std::future<pid_t> threadIdAnswer = threadId.get_future();
  pa_threaded_mainloop_lock(loop);
  pa_threaded_mainloop_once_unlocked(
      loop,
      [](pa_threaded_mainloop*, void* promise) { static_cast<std::promise<pid_t>*>(promise)->set_value(gettid()); },
      &threadId);
  status_.Connecting();
  connection_ = std::make_unique<PulseConnection>(
      pa_threaded_mainloop_get_api(loop), [this] { return Source(); }, consumer_, status_, losses_, received_,
      sources_);
  loop_ = loop;
  connection_->Connect();
  pa_threaded_mainloop_unlock(loop);
  // Waits for the loop thread to run the queued function and return its id.
  threadId_ = threadIdAnswer.get();
  return true;
}

}  // namespace glimmora
