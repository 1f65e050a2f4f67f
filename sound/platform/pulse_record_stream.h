// The capture's record stream on a connected PulseAudio context: 22050 Hz mono signed 16-bit
// with fragments of about 10 ms (under PipeWire, one period of its graph: about 5.3 ms), from
// one source. Each read callback's samples go to the consumer as one delivery; a hole in the
// stream is filled with as many zeros, so that the sound after it keeps its time. What was
// heard is cleared whenever it stops being the sound of the moment: a new source, a pause.
//
// A sink's monitor is listened to only while something plays into that sink
// (sound/monitor_pause.h). Under PipeWire the monitor's stream is passive (`node.passive`):
// the graph stops in silence without a cork, whose undoing there would delay the first sound
// by some 35 ms.
//
// The record buffer is the server's largest, so a capture thread kept from running loses
// nothing: it reads the backlog when it runs again. Samples the server still could not
// deliver (an overrun it announces, a hole in the stream) are counted, and said once on
// stderr, about a second after the first, with the counts by then.
//
// Threads: everything with the capture's mainloop lock held, where PulseAudio's callbacks
// also run.
#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "sound/capture_losses.h"
#include "sound/capture_status.h"
#include "sound/monitor_pause.h"
#include "sound/sound_consumer.h"

namespace glimmora {

class PulseRecordStream {
 public:
  // What the stream tells the connection it runs on.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void StreamReady() = 0;
    virtual void StreamFailed(const char* reason) = 0;
  };

  PulseRecordStream(SoundConsumer& consumer, CaptureStatus& status, CaptureLosses& losses,
                    std::atomic<std::uint64_t>& received, Listener& listener);
  PulseRecordStream(const PulseRecordStream&) = delete;
  PulseRecordStream& operator=(const PulseRecordStream&) = delete;

  void MakeTimers(pa_mainloop_api* api);
  void FreeTimers();
  // The context the stream is opened on; null once it is gone.
  void UseContext(pa_context* context) { context_ = context; }

  // Which server it is: under PipeWire the fragment is one period of the graph, counted at
  // the server's default `rate` until the recorded device is described.
  void ServerIs(bool pipewire, std::uint32_t rate);
  // Records from `device` from now on; nothing when the stream already does with the current
  // fragment. An empty device means there is nothing to listen to: silence until the
  // server's next change.
  void Record(const std::string& device);
  void Close();
  // The connection failed: no hold runs on.
  void StopHold();
  // A source changed: under PipeWire the recorded one may have followed the graph's rate.
  void SourceChanged(std::uint32_t index);
  // The sink's inputs came, went or changed.
  void InputsChanged() { CheckPlaying(); }

 private:
  static void OnRecordedSource(pa_context* context, const pa_source_info* source, int last, void* self);
  void CheckPlaying();
  static void OnSinkInput(pa_context* context, const pa_sink_input_info* input, int last, void* self);
  void Settle(MonitorPause next);
  static void OnHoldTimer(pa_mainloop_api* api, pa_time_event* timer, const timeval* when, void* self);
  void ApplyPause();
  static void OnStreamState(pa_stream* stream, void* self);
  static void OnRead(pa_stream* stream, std::size_t bytes, void* self);
  void RestAfterBurst();
  void Take(std::span<const std::int16_t> samples);
  void FillHole(std::size_t samples);
  static void OnOverflow(pa_stream* stream, void* self);
  void ReportLossSoon();
  static void OnLossTimer(pa_mainloop_api* api, pa_time_event* timer, const timeval* when, void* self);

  SoundConsumer& consumer_;
  CaptureStatus& status_;
  CaptureLosses& losses_;
  std::atomic<std::uint64_t>& received_;
  Listener& listener_;
  pa_mainloop_api* api_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_time_event* holdTimer_ = nullptr;  // pauses a monitor's stream once nothing played for the hold
  pa_time_event* lossTimer_ = nullptr;  // reports the first samples lost
  std::int64_t restedAt_ = -1;          // the reading thread's processor time at its last rest
  std::string target_;                  // the source the stream was opened for
  // The sink whose monitor the stream records (PA_INVALID_INDEX for any other source), and
  // whether the capture listens to it.
  std::uint32_t monitoredSink_ = PA_INVALID_INDEX;
  MonitorPause pause_;
  bool checking_ = false;    // the sink inputs have been asked for
  bool checkAgain_ = false;  // they changed while being answered
  bool playing_ = false;     // the answer so far: an input plays into the monitored sink
  // Under PipeWire (pipewire-pulse), the samples of one graph period: at the rate of the
  // device recorded once the server has described it, at the server's default rate until
  // then; 0 under PulseAudio.
  std::uint32_t pipewireFragment_ = 0;
  std::uint32_t streamFragment_ = 0;                 // the one the open stream asked for
  std::uint32_t recordedSource_ = PA_INVALID_INDEX;  // the index of the source recorded
};

}  // namespace glimmora
