// The real capture: a PulseAudio record stream (sound/platform/pulse_record_stream.h) on a
// connection to the server (sound/platform/pulse_connection.h), handing every delivery to
// the consumer it was made with: in the program, the ring the engine's spectrum is made from
// and the beat tracker (app/sound_input.h).
//
// The stream records from the chosen source (core/sound_sources.h): the monitor of the
// server's default sink, the default source, or a source by name. The capture follows the
// server's changes of its defaults and keeps the list of sources current; a new choice
// takes effect at once, without a new connection. A named source that is missing counts as
// no source. A sink's monitor is listened to only while something plays into that sink
// (sound/monitor_pause.h).
//
// Without a server, without a source, or after the server died, the consumer is cleared, the
// change logged once to stderr, and the capture tries to connect again about once a second
// from its own thread until the server is back. Whenever what was heard stops being the sound
// of the moment (a new source, a pause, a lost stream) the consumer is cleared. Nothing here
// waits for the server. A hung server, whose stream stays connected but delivers nothing,
// gives the consumer nothing: the ring the engine reads is made to answer silence once its
// latest samples are older than kStaleAfter, not the last sound it heard.
//
// Threads: Start, State and the destructor on the owner's thread (start-up); Sources, Source
// and SelectSource on any thread but the capture's own. PulseAudio's callbacks run on the
// capture's own mainloop thread, which calls the consumer, marking each read callback's
// samples as one delivery.
#pragma once

#include <pulse/pulseaudio.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/sound_sources.h"
#include "sound/capture_losses.h"
#include "sound/capture_status.h"
#include "sound/monitor_pause.h"
#include "sound/platform/pulse_source_list.h"
#include "sound/sound_consumer.h"

namespace glimmora {

class PulseConnection;

class PulseCapture : public SoundSources {
 public:
  // How long a monitor's stream keeps recording after the last input into its sink stopped
  // (PulseAudio).
  static constexpr std::chrono::seconds kCorkHold = kMonitorHold;
  // Samples older than this are no longer the sound of the moment: a recording stream
  // delivers every 10 ms or so, and nothing while the server has suspended an idle source.
  static constexpr std::chrono::milliseconds kStaleAfter{500};

  // `consumer` must outlive the capture.
  explicit PulseCapture(SoundConsumer& consumer);
  ~PulseCapture() override;
  PulseCapture(const PulseCapture&) = delete;
  PulseCapture& operator=(const PulseCapture&) = delete;

  // Starts the capture thread and the first connection attempt, and returns at once. False
  // only when the thread cannot be started (the capture then stays silent).
  bool Start();
  CaptureState State() const { return status_.State(); }

  std::vector<SoundSourceEntry> Sources() const override { return sources_.Sources(); }
  std::string Source() const override;
  void SelectSource(const std::string& name) override;
  // The source the stream records from; empty until the stream is recording.
  std::string Device() const { return status_.Device(); }

  // How many samples the stream delivered so far, holes filled included (for measurements).
  std::uint64_t Received() const { return received_.load(std::memory_order_relaxed); }

  // Samples the server could not deliver: overruns it announced, and holes in the stream
  // (each filled with as many zeros, so that the sound after it keeps its time).
  CaptureLosses::Counts Lost() const { return losses_.Lost(); }

  // The kernel thread id of the capture's own thread, once started (for real-time scheduling);
  // 0 before.
  pid_t ThreadId() const { return threadId_; }

 private:
  SoundConsumer& consumer_;
  CaptureStatus status_;
  PulseSourceList sources_;
  CaptureLosses losses_;
  std::atomic<std::uint64_t> received_{0};
  mutable std::mutex choiceMutex_;
  std::string choice_{kPlayedSound};  // guarded by choiceMutex_
  pa_threaded_mainloop* loop_ = nullptr;
  std::unique_ptr<PulseConnection> connection_;  // touched only under the mainloop lock
  bool started_ = false;
  pid_t threadId_ = 0;
};

}  // namespace glimmora
