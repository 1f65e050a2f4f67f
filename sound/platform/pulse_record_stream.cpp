#include "sound/platform/pulse_record_stream.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace glimmora {

namespace {

constexpr pa_sample_spec kSampleSpec{PA_SAMPLE_S16LE, 22050, 1};
// Sound servers name the monitor source of a sink after the sink, with this suffix.
constexpr std::string_view kMonitorSuffix = ".monitor";
// About 10 ms per fragment. The server runs the monitored sink (under PipeWire the whole
// graph, at 256 frames) at this period, which is most of what it spends on us while sound
// plays; a fragment of 11.6 ms halved PipeWire's graph wake-ups but delayed the light by
// one of its periods, past what a light may lag the music.
constexpr pa_usec_t kFragmentUsec = 10'000;
// PipeWire keeps that graph period for any fragment from one period to just under two, and
// sends a fragment once it holds enough: 10 ms fragments wait for a second period, where one
// period's worth, rounded up to our rate, goes out with nearly every period. The period is
// counted at the rate the graph runs at, which may differ from the server's default rate
// (a 44.1 kHz graph on a 48 kHz default): a fragment counted at the wrong rate makes the
// graph take a smaller period, for every client.
constexpr std::uint32_t kPipeWirePeriodFrames = 256;
constexpr std::uint32_t kPipeWireDefaultRate = 48000;

// The samples of one graph period at our rate, for a graph that runs at `rate`.
std::uint32_t PipeWireFragment(std::uint32_t rate) {
  if (rate == 0) rate = kPipeWireDefaultRate;
  return (kPipeWirePeriodFrames * kSampleSpec.rate + rate - 1) / rate;
}
// The server's largest record buffer (both PulseAudio and pipewire-pulse keep 4 MiB, some
// 95 s of our sound): a reader that was not scheduled for a while finds every sample still
// waiting. Neither server tells a record stream when it drops samples past this buffer, so a
// shorter one would turn a long stall into a silent loss.
constexpr std::uint32_t kRecordBufferBytes = static_cast<std::uint32_t>(-1);
// The first lost samples are reported this long after they were lost, with those lost meanwhile:
// a thread kept from running loses them in a burst.
constexpr pa_usec_t kLossReportDelayUsec = 1'000'000;
// A real-time thread that runs 200 ms (RealtimeKit's limit on RLIMIT_RTTIME) without sleeping
// ends the whole process; reading a backlog of many seconds (the consumers' work on them)
// can take that long. The reading thread rests a moment each time it has used this much
// processor time since its last rest.
constexpr std::int64_t kReadBurstNs = 50'000'000;
constexpr timespec kReadRest{0, 1'000'000};

std::int64_t ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

PulseRecordStream::PulseRecordStream(SoundConsumer& consumer, CaptureStatus& status, CaptureLosses& losses,
                                     std::atomic<std::uint64_t>& received, Listener& listener)
    : consumer_(consumer), status_(status), losses_(losses), received_(received), listener_(listener) {}

void PulseRecordStream::MakeTimers(pa_mainloop_api* api) {
  api_ = api;
  holdTimer_ = api->time_new(api, nullptr, &PulseRecordStream::OnHoldTimer, this);
  lossTimer_ = api->time_new(api, nullptr, &PulseRecordStream::OnLossTimer, this);
}

void PulseRecordStream::FreeTimers() {
  if (holdTimer_ != nullptr) api_->time_free(holdTimer_);
  if (lossTimer_ != nullptr) api_->time_free(lossTimer_);
  holdTimer_ = nullptr;
  lossTimer_ = nullptr;
}

void PulseRecordStream::ServerIs(bool pipewire, std::uint32_t rate) {
  // A stream already recording keeps the fragment learned from its device.
  if (!pipewire) {
    pipewireFragment_ = 0;
  } else if (pipewireFragment_ == 0 || recordedSource_ == PA_INVALID_INDEX) {
    pipewireFragment_ = PipeWireFragment(rate);
  }
}

void PulseRecordStream::Close() {
  if (stream_ != nullptr) {
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_overflow_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  target_.clear();
  streamFragment_ = 0;
  recordedSource_ = PA_INVALID_INDEX;
  monitoredSink_ = PA_INVALID_INDEX;
  pause_ = {};
  StopHold();
  status_.Closed();
}

void PulseRecordStream::Record(const std::string& device) {
  if (stream_ != nullptr && device == target_ && streamFragment_ == pipewireFragment_) return;
  Close();
  consumer_.Clear();
  if (device.empty()) {
    status_.Lost("the sound server has no such source");
    return;
  }
  target_ = device;
  status_.Opening();
  const bool monitor = device.ends_with(kMonitorSuffix);
  // Under PipeWire a monitor's stream is passive: it runs while something else keeps the
  // sink running and lets the graph stop in silence, so it is never corked (an uncork there
  // delays the first sound by some 35 ms).
  pa_proplist* properties = pa_proplist_new();
  if (pipewireFragment_ != 0 && monitor) pa_proplist_sets(properties, "node.passive", "true");
  stream_ = pa_stream_new_with_proplist(context_, "Glimmora capture", &kSampleSpec, nullptr, properties);
  pa_proplist_free(properties);
  if (stream_ == nullptr) {
    listener_.StreamFailed(pa_strerror(pa_context_errno(context_)));
    return;
  }
  streamFragment_ = pipewireFragment_;
  pa_stream_set_state_callback(stream_, &PulseRecordStream::OnStreamState, this);
  pa_stream_set_read_callback(stream_, &PulseRecordStream::OnRead, this);
  pa_stream_set_overflow_callback(stream_, &PulseRecordStream::OnOverflow, this);
  pa_buffer_attr attributes{};
  attributes.maxlength = kRecordBufferBytes;
  attributes.tlength = static_cast<std::uint32_t>(-1);
  attributes.prebuf = static_cast<std::uint32_t>(-1);
  attributes.minreq = static_cast<std::uint32_t>(-1);
  attributes.fragsize = pipewireFragment_ != 0
                            ? pipewireFragment_ * static_cast<std::uint32_t>(pa_frame_size(&kSampleSpec))
                            : static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentUsec, &kSampleSpec));
  // DONT_MOVE: when the source goes away the stream ends instead of being moved to
  // another source the user did not choose. DONT_INHIBIT_AUTO_SUSPEND, for a sink's monitor
  // only: the server may suspend a sink that plays nothing while we record its monitor
  // (which then only gives silence), and wakes it with the next sound played. A microphone
  // or line input is only ever busy because of us, so it must be kept running.
  int flags = PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE;
  if (monitor) flags |= PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND;
  if (pa_stream_connect_record(stream_, device.c_str(), &attributes, static_cast<pa_stream_flags_t>(flags)) < 0) {
    listener_.StreamFailed(pa_strerror(pa_context_errno(context_)));
    return;
  }
  pa_operation* operation =
      pa_context_get_source_info_by_name(context_, device.c_str(), &PulseRecordStream::OnRecordedSource, this);
  if (operation != nullptr) pa_operation_unref(operation);
}

void PulseRecordStream::SourceChanged(std::uint32_t index) {
  if (pipewireFragment_ == 0 || index != recordedSource_) return;
  pa_operation* operation =
      pa_context_get_source_info_by_index(context_, index, &PulseRecordStream::OnRecordedSource, this);
  if (operation != nullptr) pa_operation_unref(operation);
}

// A monitor is only worth recording while something plays into its sink. The sink's inputs
// are watched; while none plays, the capture is paused. Under PulseAudio the paused stream is
// also corked; the first input that plays uncorks it before its sound has passed through the
// sink. Under PipeWire, which keeps an idle sink running for any active stream (even with
// DONT_INHIBIT_AUTO_SUSPEND), the passive stream already lets the graph stop, and is never
// corked.
//
// Under PipeWire a sound card runs at the rate of the graph it drives, and follows the
// graph when its rate changes; so does a monitor, which has its sink's format. A fragment
// counted at another rate is asked for again: the stream is opened anew.
void PulseRecordStream::OnRecordedSource(pa_context*, const pa_source_info* source, int last, void* self) {
  auto* stream = static_cast<PulseRecordStream*>(self);
  if (last != 0 || source == nullptr || stream->stream_ == nullptr || stream->target_ != source->name) return;
  stream->recordedSource_ = source->index;
  if (stream->pipewireFragment_ != 0 && source->sample_spec.rate != 0) {
    stream->pipewireFragment_ = PipeWireFragment(source->sample_spec.rate);
    if (stream->pipewireFragment_ != stream->streamFragment_) {
      const std::string device = stream->target_;
      stream->Record(device);
      return;
    }
  }
  stream->monitoredSink_ = source->monitor_of_sink;
  // PipeWire makes a passive stream ready only once the graph first runs, with the first
  // sound; it records from the moment the server has it.
  if (stream->pipewireFragment_ != 0 && stream->monitoredSink_ != PA_INVALID_INDEX) {
    stream->status_.Recording(stream->target_);
  }
  stream->CheckPlaying();
}

void PulseRecordStream::CheckPlaying() {
  if (monitoredSink_ == PA_INVALID_INDEX) return;
  if (checking_) {
    checkAgain_ = true;
    return;
  }
  pa_operation* operation = pa_context_get_sink_input_info_list(context_, &PulseRecordStream::OnSinkInput, this);
  if (operation == nullptr) return;
  checking_ = true;
  playing_ = false;
  pa_operation_unref(operation);
}

void PulseRecordStream::OnSinkInput(pa_context*, const pa_sink_input_info* input, int last, void* self) {
  auto* stream = static_cast<PulseRecordStream*>(self);
  if (last == 0 && input != nullptr) {
    if (input->sink == stream->monitoredSink_ && input->corked == 0) stream->playing_ = true;
    return;
  }
  stream->checking_ = false;
  if (last > 0 && stream->monitoredSink_ != PA_INVALID_INDEX) {
    stream->Settle(AfterInputs(stream->pause_, stream->playing_, stream->pipewireFragment_ != 0));
  }
  if (stream->checkAgain_) {
    stream->checkAgain_ = false;
    stream->CheckPlaying();
  }
}

// Follows the pause's next state: the hold's timer, and on a pause what was heard before it
// is cleared, as it is not the sound of the moment any more.
void PulseRecordStream::Settle(MonitorPause next) {
  const MonitorPause previous = pause_;
  pause_ = next;
  if (next.holding && !previous.holding) {
    pa_context_rttime_restart(
        context_, holdTimer_,
        pa_rtclock_now() + static_cast<pa_usec_t>(std::chrono::microseconds(kMonitorHold).count()));
  } else if (!next.holding && previous.holding) {
    api_->time_restart(holdTimer_, nullptr);
  }
  if (next.paused == previous.paused) return;
  if (next.paused) consumer_.Clear();
  ApplyPause();
}

void PulseRecordStream::StopHold() {
  pause_.holding = false;
  if (holdTimer_ != nullptr) api_->time_restart(holdTimer_, nullptr);
}

void PulseRecordStream::OnHoldTimer(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
  auto* stream = static_cast<PulseRecordStream*>(self);
  stream->Settle(AfterHold(stream->pause_));
}

// Only a ready stream can be corked; one still connecting is corked once it is ready.
void PulseRecordStream::ApplyPause() {
  if (pipewireFragment_ != 0 || stream_ == nullptr || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  pa_operation* operation = pa_stream_cork(stream_, pause_.paused ? 1 : 0, nullptr, nullptr);
  if (operation != nullptr) pa_operation_unref(operation);
}

void PulseRecordStream::OnStreamState(pa_stream* pulseStream, void* self) {
  auto* stream = static_cast<PulseRecordStream*>(self);
  switch (pa_stream_get_state(pulseStream)) {
    case PA_STREAM_READY:
      stream->status_.Recording(stream->target_);
      stream->listener_.StreamReady();
      stream->ApplyPause();
      break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
      stream->listener_.StreamFailed(pa_strerror(pa_context_errno(pa_stream_get_context(pulseStream))));
      break;
    default:
      break;
  }
}

void PulseRecordStream::OnRead(pa_stream* pulseStream, std::size_t, void* self) {
  auto* stream = static_cast<PulseRecordStream*>(self);
  const void* data = nullptr;
  std::size_t bytes = 0;
  while (pa_stream_readable_size(pulseStream) > 0 && pa_stream_peek(pulseStream, &data, &bytes) == 0 && bytes > 0) {
    // Fragments still on their way when the stream was paused hold the sound that has just
    // ended; they are dropped, so that the cleared consumers keep answering silence.
    if (!stream->pause_.paused) {
      if (data != nullptr) {
        stream->Take(std::span(static_cast<const std::int16_t*>(data), bytes / sizeof(std::int16_t)));
      } else {
        stream->FillHole(bytes / sizeof(std::int16_t));
      }
    }
    pa_stream_drop(pulseStream);
    stream->RestAfterBurst();
  }
  // Once per callback: a fragment often comes as two parts, and the engine looks once.
  stream->consumer_.Delivered();
}

void PulseRecordStream::RestAfterBurst() {
  const std::int64_t used = ThreadCpuNs();
  if (restedAt_ < 0) restedAt_ = used;
  if (used - restedAt_ < kReadBurstNs) return;
  nanosleep(&kReadRest, nullptr);
  restedAt_ = ThreadCpuNs();
}

void PulseRecordStream::Take(std::span<const std::int16_t> samples) {
  consumer_.Deliver(samples);
  received_.fetch_add(samples.size(), std::memory_order_relaxed);
}

// The server lost samples before they reached us: as many zeros stand in for them, so that
// the sound after the hole keeps its time.
void PulseRecordStream::FillHole(std::size_t samples) {
  static constexpr std::array<std::int16_t, 1024> kZeros{};
  if (losses_.Hole(samples)) ReportLossSoon();
  for (std::size_t left = samples; left > 0;) {
    const std::size_t part = std::min(left, kZeros.size());
    Take(std::span(kZeros.data(), part));
    left -= part;
  }
}

void PulseRecordStream::OnOverflow(pa_stream*, void* self) {
  auto* stream = static_cast<PulseRecordStream*>(self);
  if (stream->losses_.Overrun()) stream->ReportLossSoon();
}

void PulseRecordStream::ReportLossSoon() {
  pa_context_rttime_restart(context_, lossTimer_, pa_rtclock_now() + kLossReportDelayUsec);
}

void PulseRecordStream::OnLossTimer(pa_mainloop_api* api, pa_time_event* timer, const timeval*, void* self) {
  auto* stream = static_cast<PulseRecordStream*>(self);
  api->time_restart(timer, nullptr);
  stream->losses_.Report(stderr);
}

}  // namespace glimmora
