// The real capture: a PulseAudio record stream, 22050 Hz mono signed 16-bit with fragments of
// about 10 ms (under PipeWire, one period of its graph: about 5.3 ms), feeding a ring of the
// latest samples. Level and Spectrum answer from that ring on the reference scale
// (sound/fft_analysis.h).
//
// The stream records from the chosen source (core/sound_sources.h): the monitor of the
// server's default sink, the default source, or a source by name. The capture follows the
// server's changes of its defaults and keeps the list of sources current; a new choice
// takes effect at once, without a new connection. A named source that is missing counts as
// no source. A sink's monitor is listened to only while something plays into that sink: in
// between, the capture answers silence and the server does no work for it. Under PulseAudio
// the stream is corked then: at once when nothing has played since it began recording, and
// otherwise only once nothing has played for `kCorkHold`, so that a player that opens a new
// stream after a short pause (the next track, the next video) finds it running. Under
// PipeWire the monitor's stream is passive (`node.passive`): the graph stops in silence
// without a cork, whose undoing there would delay the first sound by some 35 ms.
//
// Without a server, without a source, or after the server died, the capture answers silence,
// logs the change once to stderr, and tries to connect again about once a second from its own
// thread until the server is back. A stream that stays connected but delivers nothing for
// half a second (a hung server) also answers silence, not the last sound it heard, until
// samples flow again. Nothing here waits for the server.
//
// The same samples feed the beat tracker (sound/beat_tracker.h) on the mainloop thread; a
// lost stream or a change of source drops its tempo's confidence.
//
// Threads: Start, State and the destructor on the owner's thread (start-up); Level,
// Spectrum and WaitForSamples on the engine thread; Sources, Source and SelectSource on any
// thread but the capture's own. PulseAudio's callbacks run on the capture's own mainloop
// thread, the only writer of the ring, which marks each read callback's samples as one
// delivery for the engine's wait.
//
// The record buffer is the server's largest, so a capture thread kept from running loses
// nothing: it reads the backlog when it runs again. Samples the server still could not deliver
// (an overrun it announces, a hole in the stream) are counted, and said once on stderr, about a
// second after the first, with the counts by then.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/sound_sources.h"
#include "sound/beat_tracker.h"
#include "sound/capture.h"
#include "sound/capture_losses.h"
#include "sound/ring_capture.h"

namespace glimmora {

enum class CaptureState {
  kStopped,     // Start not called yet
  kConnecting,  // connecting to the server or creating the record stream
  kRecording,   // the stream records (corked while nothing plays into a monitored sink)
  kLost,        // no server, no source or the stream failed: silence, retrying
};

class PulseCapture : public Capture, public SoundSources {
 public:
  // How long a monitor's stream keeps recording after the last input into its sink stopped
  // (PulseAudio).
  static constexpr std::chrono::seconds kCorkHold{5};

  PulseCapture();
  ~PulseCapture() override;
  PulseCapture(const PulseCapture&) = delete;
  PulseCapture& operator=(const PulseCapture&) = delete;

  // Starts the capture thread and the first connection attempt, and returns at once. False
  // only when the thread cannot be started (the capture then stays silent).
  bool Start();
  CaptureState State() const { return state_.load(std::memory_order_relaxed); }

  std::uint32_t Level() override;
  void Spectrum(std::span<float, kSpectrumBins> out) override;
  bool WaitForSamples(Clock& clock, std::chrono::steady_clock::duration wait, std::stop_token stop) override;

  std::vector<SoundSourceEntry> Sources() const override;
  std::string Source() const override;
  void SelectSource(const std::string& name) override;
  // The source the stream records from; empty until the stream is recording.
  std::string Device() const;

  // The beats of the captured sound, for the engine and the tray icon's tooltip.
  BeatSource& Beats() { return beats_; }

  // The ring the stream writes into (for measurements).
  const SampleRing& Ring() const { return samples_.Ring(); }
  // How many samples the stream delivered so far, holes filled included (for measurements).
  std::uint64_t Received() const { return received_.load(std::memory_order_relaxed); }

  // Samples the server could not deliver: overruns it announced, and holes in the stream
  // (each filled with as many zeros, so that the sound after it keeps its time).
  CaptureLosses::Counts Lost() const { return losses_.Lost(); }

  // The kernel thread id of the capture's own thread, once started (for real-time scheduling);
  // 0 before.
  pid_t ThreadId() const { return threadId_; }

 private:
  struct Connection;  // the PulseAudio objects; touched only under the mainloop lock

  void SetSources(std::vector<SoundSourceEntry> sources);
  void SetDevice(const std::string& device);

  RingCapture samples_;
  BeatTracker beats_;
  std::atomic<CaptureState> state_{CaptureState::kStopped};
  mutable std::mutex sourcesMutex_;
  std::string choice_{kPlayedSound};       // guarded by sourcesMutex_
  std::string device_;                     // guarded by sourcesMutex_
  std::vector<SoundSourceEntry> sources_;  // guarded by sourcesMutex_
  std::unique_ptr<Connection> connection_;
  pid_t threadId_ = 0;
  std::atomic<std::uint64_t> received_{0};
  CaptureLosses losses_;
};

}  // namespace glimmora
