#include "sound/platform/pulse_capture.h"

#include <pulse/pulseaudio.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <future>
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
constexpr pa_usec_t kRetryUsec = 1'000'000;         // a lost server is retried once a second
constexpr pa_usec_t kConnectLimitUsec = 5'000'000;  // a server that does not answer counts as lost
// The server's largest record buffer (both PulseAudio and pipewire-pulse keep 4 MiB, some
// 95 s of our sound): a reader that was not scheduled for a while finds every sample still
// waiting. Neither server tells a record stream when it drops samples past this buffer, so a
// shorter one would turn a long stall into a silent loss.
constexpr std::uint32_t kRecordBufferBytes = static_cast<std::uint32_t>(-1);
// The first lost samples are reported this long after they were lost, with those lost meanwhile:
// a thread kept from running loses them in a burst.
constexpr pa_usec_t kLossReportDelayUsec = 1'000'000;
// A real-time thread that runs 200 ms (RealtimeKit's limit on RLIMIT_RTTIME) without sleeping
// ends the whole process; reading a backlog of many seconds (the beat tracker's work on them)
// can take that long. The reading thread rests a moment each time it has used this much
// processor time since its last rest.
constexpr std::int64_t kReadBurstNs = 50'000'000;
constexpr timespec kReadRest{0, 1'000'000};

std::int64_t ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Samples older than this answer silence: a recording stream delivers every 10 ms or so, and
// nothing while the server has suspended an idle source.
constexpr std::chrono::milliseconds kStaleAfter{500};

}  // namespace

struct PulseCapture::Connection {
  PulseCapture* owner = nullptr;
  pa_threaded_mainloop* loop = nullptr;
  pa_mainloop_api* api = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  pa_time_event* timer = nullptr;        // the retry, or the limit on a connection attempt
  pa_time_event* holdTimer = nullptr;    // corks a monitor's stream once nothing played for kCorkHold
  pa_time_event* lossTimer = nullptr;    // reports the first samples lost
  std::int64_t restedAt = -1;            // the reading thread's processor time at its last rest
  std::string target;                    // the source the stream was opened for
  bool listing = false;                  // a list of sources has been asked for
  bool listAgain = false;                // the sources changed while it was being answered
  std::vector<SoundSourceEntry> listed;  // the answer so far
  // The sink whose monitor the stream records (PA_INVALID_INDEX for any other source), and
  // whether the capture is paused (and under PulseAudio the stream corked) because nothing
  // plays into that sink.
  std::uint32_t monitoredSink = PA_INVALID_INDEX;
  bool paused = false;
  bool played = false;      // an input played into the monitored sink since the stream began
  bool holding = false;     // nothing plays, and holdTimer will cork the stream
  bool checking = false;    // the sink inputs have been asked for
  bool checkAgain = false;  // they changed while being answered
  bool playing = false;     // the answer so far: an input plays into the monitored sink
  // Under PipeWire (pipewire-pulse), the samples of one graph period: at the rate of the
  // device recorded once the server has described it, at the server's default rate until
  // then; 0 under PulseAudio.
  std::uint32_t pipewireFragment = 0;
  std::uint32_t streamFragment = 0;                 // the one the open stream asked for
  std::uint32_t recordedSource = PA_INVALID_INDEX;  // the index of the source recorded

  // Everything below runs with the mainloop lock held: on the mainloop thread, or on the
  // owner's thread inside pa_threaded_mainloop_lock.

  // On the monotonic clock while a context exists (a wall-clock step must not delay the
  // retry); on the wall clock only when no context could be made.
  void ArmTimer(pa_usec_t delay) {
    if (context != nullptr) {
      pa_context_rttime_restart(context, timer, pa_rtclock_now() + delay);
      return;
    }
    timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, delay);
    api->time_restart(timer, &when);
  }

  void SetState(CaptureState next, const char* reason) {
    const CaptureState previous = owner->state_.exchange(next, std::memory_order_relaxed);
    if (next == previous) return;
    if (next == CaptureState::kRecording) {
      std::fprintf(stderr, "Glimmora: sound capture is recording from %s\n", owner->Device().c_str());
    } else if (next == CaptureState::kLost) {
      std::fprintf(stderr, "Glimmora: no sound capture (%s); silence until the sound server answers\n", reason);
    }
  }

  void Fail(const char* reason) {
    StopHold();
    owner->samples_.Ring().Clear();
    owner->beats_.Reset();
    owner->SetSources({});
    owner->SetDevice("");
    SetState(CaptureState::kLost, reason);
    ArmTimer(kRetryUsec);
  }

  void CloseStream() {
    if (stream != nullptr) {
      pa_stream_set_state_callback(stream, nullptr, nullptr);
      pa_stream_set_read_callback(stream, nullptr, nullptr);
      pa_stream_set_overflow_callback(stream, nullptr, nullptr);
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
      stream = nullptr;
    }
    target.clear();
    streamFragment = 0;
    recordedSource = PA_INVALID_INDEX;
    monitoredSink = PA_INVALID_INDEX;
    paused = false;
    played = false;
    StopHold();
    owner->SetDevice("");
  }

  void Teardown() {
    CloseStream();
    listing = false;
    listAgain = false;
    listed.clear();
    checking = false;
    checkAgain = false;
    if (context != nullptr) {
      pa_context_set_subscribe_callback(context, nullptr, nullptr);
      pa_context_set_state_callback(context, nullptr, nullptr);
      pa_context_disconnect(context);
      pa_context_unref(context);
      context = nullptr;
    }
  }

  void Connect() {
    Teardown();
    context = pa_context_new(api, "Glimmora");
    if (context == nullptr) {
      Fail("cannot create a client context");
      return;
    }
    ArmTimer(kConnectLimitUsec);
    pa_context_set_state_callback(context, &Connection::OnContextState, this);
    // Never spawn a server of our own: the desktop's server, when it comes, is found by the retry.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      Fail(pa_strerror(pa_context_errno(context)));
    }
  }

  // Records from `device` from now on; nothing when the stream already does with the current
  // fragment. An empty device means there is nothing to listen to: silence until the server's
  // next change.
  void Record(const std::string& device) {
    if (stream != nullptr && device == target && streamFragment == pipewireFragment) return;
    CloseStream();
    owner->samples_.Ring().Clear();
    owner->beats_.Reset();
    if (device.empty()) {
      SetState(CaptureState::kLost, "the sound server has no such source");
      return;
    }
    target = device;
    // A capture that is already lost stays so (and says nothing more) until a stream records.
    if (owner->State() != CaptureState::kLost)
      owner->state_.store(CaptureState::kConnecting, std::memory_order_relaxed);
    const bool monitor = device.ends_with(kMonitorSuffix);
    // Under PipeWire a monitor's stream is passive: it runs while something else keeps the
    // sink running and lets the graph stop in silence, so it is never corked (an uncork there
    // delays the first sound by some 35 ms).
    pa_proplist* properties = pa_proplist_new();
    if (pipewireFragment != 0 && monitor) pa_proplist_sets(properties, "node.passive", "true");
    stream = pa_stream_new_with_proplist(context, "Glimmora capture", &kSampleSpec, nullptr, properties);
    pa_proplist_free(properties);
    if (stream == nullptr) {
      Fail(pa_strerror(pa_context_errno(context)));
      return;
    }
    streamFragment = pipewireFragment;
    pa_stream_set_state_callback(stream, &Connection::OnStreamState, this);
    pa_stream_set_read_callback(stream, &Connection::OnRead, this);
    pa_stream_set_overflow_callback(stream, &Connection::OnOverflow, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = kRecordBufferBytes;
    attributes.tlength = static_cast<std::uint32_t>(-1);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = pipewireFragment != 0
                              ? pipewireFragment * static_cast<std::uint32_t>(pa_frame_size(&kSampleSpec))
                              : static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentUsec, &kSampleSpec));
    // DONT_MOVE: when the source goes away the stream ends instead of being moved to
    // another source the user did not choose. DONT_INHIBIT_AUTO_SUSPEND, for a sink's monitor
    // only: the server may suspend a sink that plays nothing while we record its monitor
    // (which then only gives silence), and wakes it with the next sound played. A microphone
    // or line input is only ever busy because of us, so it must be kept running.
    int flags = PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE;
    if (monitor) flags |= PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND;
    if (pa_stream_connect_record(stream, device.c_str(), &attributes, static_cast<pa_stream_flags_t>(flags)) < 0) {
      Fail(pa_strerror(pa_context_errno(context)));
      return;
    }
    pa_operation* operation =
        pa_context_get_source_info_by_name(context, device.c_str(), &Connection::OnRecordedSource, this);
    if (operation != nullptr) pa_operation_unref(operation);
  }

  // A monitor is only worth recording while something plays into its sink. The sink's inputs
  // are watched; while none plays, the capture is paused: it answers silence and drops what
  // still arrives, the sound that has just ended. Under PulseAudio the paused stream is also
  // corked, so that the server does no work for us in silence; the first input that plays
  // uncorks it before its sound has passed through the sink. Under PipeWire, which keeps an
  // idle sink running for any active stream (even with DONT_INHIBIT_AUTO_SUSPEND), the
  // passive stream already lets the graph stop, and is never corked.
  //
  // Under PipeWire a sound card runs at the rate of the graph it drives, and follows the
  // graph when its rate changes; so does a monitor, which has its sink's format. A fragment
  // counted at another rate is asked for again: the stream is opened anew.
  static void OnRecordedSource(pa_context*, const pa_source_info* source, int last, void* self) {
    auto* connection = static_cast<Connection*>(self);
    if (last != 0 || source == nullptr || connection->stream == nullptr || connection->target != source->name) return;
    connection->recordedSource = source->index;
    if (connection->pipewireFragment != 0 && source->sample_spec.rate != 0) {
      connection->pipewireFragment = PipeWireFragment(source->sample_spec.rate);
      if (connection->pipewireFragment != connection->streamFragment) {
        const std::string device = connection->target;
        connection->Record(device);
        return;
      }
    }
    connection->monitoredSink = source->monitor_of_sink;
    // PipeWire makes a passive stream ready only once the graph first runs, with the first
    // sound; it records from the moment the server has it.
    if (connection->pipewireFragment != 0 && connection->monitoredSink != PA_INVALID_INDEX) {
      connection->owner->SetDevice(connection->target);
      connection->SetState(CaptureState::kRecording, "");
    }
    connection->CheckPlaying();
  }

  void CheckPlaying() {
    if (monitoredSink == PA_INVALID_INDEX) return;
    if (checking) {
      checkAgain = true;
      return;
    }
    pa_operation* operation = pa_context_get_sink_input_info_list(context, &Connection::OnSinkInput, this);
    if (operation == nullptr) return;
    checking = true;
    playing = false;
    pa_operation_unref(operation);
  }

  static void OnSinkInput(pa_context*, const pa_sink_input_info* input, int last, void* self) {
    auto* connection = static_cast<Connection*>(self);
    if (last == 0 && input != nullptr) {
      if (input->sink == connection->monitoredSink && input->corked == 0) connection->playing = true;
      return;
    }
    connection->checking = false;
    if (last > 0 && connection->monitoredSink != PA_INVALID_INDEX) connection->Settle();
    if (connection->checkAgain) {
      connection->checkAgain = false;
      connection->CheckPlaying();
    }
  }

  // Follows the answer about the sink's inputs: listening while one plays. Under PulseAudio,
  // corked at once when none has played since the stream began, otherwise once none has
  // played for kCorkHold; under PipeWire, where pausing costs nothing, paused at once.
  void Settle() {
    if (playing) {
      played = true;
      StopHold();
      Pause(false);
    } else if (!played || pipewireFragment != 0) {
      Pause(true);
    } else if (!paused && !holding) {
      holding = true;
      pa_context_rttime_restart(
          context, holdTimer,
          pa_rtclock_now() + static_cast<pa_usec_t>(std::chrono::microseconds(PulseCapture::kCorkHold).count()));
    }
  }

  void StopHold() {
    holding = false;
    if (holdTimer != nullptr) api->time_restart(holdTimer, nullptr);
  }

  static void OnHoldTimer(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
    auto* connection = static_cast<Connection*>(self);
    connection->StopHold();
    connection->Pause(true);
  }

  void Pause(bool pause) {
    if (pause == paused) return;
    paused = pause;
    if (paused) {
      // What was heard before the pause is not the sound of the moment any more.
      owner->samples_.Ring().Clear();
      owner->beats_.Reset();
    }
    ApplyPause();
  }

  // Only a ready stream can be corked; one still connecting is corked once it is ready.
  void ApplyPause() {
    if (pipewireFragment != 0 || stream == nullptr || pa_stream_get_state(stream) != PA_STREAM_READY) return;
    pa_operation* operation = pa_stream_cork(stream, paused ? 1 : 0, nullptr, nullptr);
    if (operation != nullptr) pa_operation_unref(operation);
  }

  // Finds the device of the current choice and records from it. The server is asked first:
  // for the two defaults, and for which server it is; each reply acts on the choice current
  // when it arrives.
  void Retarget() {
    pa_operation* operation = pa_context_get_server_info(context, &Connection::OnServerInfo, this);
    if (operation != nullptr) pa_operation_unref(operation);
  }

  static void OnServerInfo(pa_context* context, const pa_server_info* info, void* self) {
    auto* connection = static_cast<Connection*>(self);
    const std::string choice = connection->owner->Source();
    if (info == nullptr) return;
    const bool pipewire =
        info->server_name != nullptr && std::string_view(info->server_name).find("PipeWire") != std::string_view::npos;
    // The server's default rate until the device recorded is described. A stream already
    // recording keeps the fragment learned from its device.
    if (!pipewire) {
      connection->pipewireFragment = 0;
    } else if (connection->pipewireFragment == 0 || connection->recordedSource == PA_INVALID_INDEX) {
      connection->pipewireFragment = PipeWireFragment(info->sample_spec.rate);
    }
    if (choice != kPlayedSound && choice != kDefaultInput) {
      connection->Record(choice);
    } else if (choice == kDefaultInput) {
      connection->Record(info->default_source_name != nullptr ? info->default_source_name : "");
    } else if (choice == kPlayedSound) {
      if (info->default_sink_name == nullptr || info->default_sink_name[0] == '\0') {
        connection->Record("");
        return;
      }
      pa_operation* operation =
          pa_context_get_sink_info_by_name(context, info->default_sink_name, &Connection::OnDefaultSink, self);
      if (operation != nullptr) pa_operation_unref(operation);
    }
  }

  static void OnDefaultSink(pa_context*, const pa_sink_info* sink, int last, void* self) {
    auto* connection = static_cast<Connection*>(self);
    if (last != 0 || sink == nullptr || connection->owner->Source() != kPlayedSound) return;
    connection->Record(sink->monitor_source_name != nullptr ? sink->monitor_source_name : "");
  }

  // The list of sources, asked for again whenever a source comes, goes or changes; at most
  // one request at a time.
  void ListSources() {
    if (listing) {
      listAgain = true;
      return;
    }
    pa_operation* operation = pa_context_get_source_info_list(context, &Connection::OnSource, this);
    if (operation == nullptr) return;
    listing = true;
    listed.clear();
    pa_operation_unref(operation);
  }

  static void OnSource(pa_context*, const pa_source_info* source, int last, void* self) {
    auto* connection = static_cast<Connection*>(self);
    if (last == 0 && source != nullptr) {
      const char* description = source->description != nullptr ? source->description : source->name;
      connection->listed.push_back({source->name, description});
      return;
    }
    connection->listing = false;
    if (last > 0) connection->owner->SetSources(std::move(connection->listed));
    connection->listed.clear();
    if (connection->listAgain) {
      connection->listAgain = false;
      connection->ListSources();
    }
  }

  static void OnServerEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self) {
    auto* connection = static_cast<Connection*>(self);
    switch (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) {
      case PA_SUBSCRIPTION_EVENT_SERVER:
        connection->Retarget();
        break;
      case PA_SUBSCRIPTION_EVENT_SOURCE:
        connection->ListSources();
        // The recorded source changed: under PipeWire its rate may have followed the graph's.
        if (connection->pipewireFragment != 0 && index == connection->recordedSource &&
            (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_CHANGE) {
          pa_operation* operation =
              pa_context_get_source_info_by_index(context, index, &Connection::OnRecordedSource, connection);
          if (operation != nullptr) pa_operation_unref(operation);
        }
        break;
      case PA_SUBSCRIPTION_EVENT_SINK_INPUT:
        connection->CheckPlaying();
        break;
      default:
        break;
    }
  }

  // A connected server: watch its defaults and sources, list them, record.
  void OnReady() {
    pa_context_set_subscribe_callback(context, &Connection::OnServerEvent, this);
    pa_operation* operation = pa_context_subscribe(
        context,
        static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SOURCE |
                                            PA_SUBSCRIPTION_MASK_SINK_INPUT),
        nullptr, nullptr);
    if (operation != nullptr) pa_operation_unref(operation);
    ListSources();
    Retarget();
  }

  static void OnContextState(pa_context* context, void* self) {
    auto* connection = static_cast<Connection*>(self);
    switch (pa_context_get_state(context)) {
      case PA_CONTEXT_READY:
        connection->api->time_restart(connection->timer, nullptr);
        connection->OnReady();
        break;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        connection->Fail(pa_strerror(pa_context_errno(context)));
        break;
      default:
        break;
    }
  }

  static void OnStreamState(pa_stream* stream, void* self) {
    auto* connection = static_cast<Connection*>(self);
    switch (pa_stream_get_state(stream)) {
      case PA_STREAM_READY:
        connection->owner->SetDevice(connection->target);
        connection->SetState(CaptureState::kRecording, "");
        connection->api->time_restart(connection->timer, nullptr);
        connection->ApplyPause();
        break;
      case PA_STREAM_FAILED:
      case PA_STREAM_TERMINATED:
        connection->Fail(pa_strerror(pa_context_errno(pa_stream_get_context(stream))));
        break;
      default:
        break;
    }
  }

  static void OnRead(pa_stream* stream, std::size_t, void* self) {
    auto* connection = static_cast<Connection*>(self);
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
      // Fragments still on their way when the stream was paused hold the sound that has just
      // ended; they are dropped, so the cleared ring keeps answering silence.
      if (!connection->paused) {
        if (data != nullptr) {
          connection->Take(std::span(static_cast<const std::int16_t*>(data), bytes / sizeof(std::int16_t)));
        } else {
          connection->FillHole(bytes / sizeof(std::int16_t));
        }
      }
      pa_stream_drop(stream);
      connection->RestAfterBurst();
    }
    // Once per callback: a fragment often comes as two writes, and the engine looks once.
    connection->owner->samples_.Ring().Delivered();
  }

  void RestAfterBurst() {
    const std::int64_t used = ThreadCpuNs();
    if (restedAt < 0) restedAt = used;
    if (used - restedAt < kReadBurstNs) return;
    nanosleep(&kReadRest, nullptr);
    restedAt = ThreadCpuNs();
  }

  void Take(std::span<const std::int16_t> samples) {
    owner->samples_.Ring().Write(samples);
    owner->beats_.Feed(samples);
    owner->received_.fetch_add(samples.size(), std::memory_order_relaxed);
  }

  // The server lost samples before they reached us: as many zeros stand in for them, so that
  // the sound after the hole keeps its time.
  void FillHole(std::size_t samples) {
    static constexpr std::array<std::int16_t, 1024> kZeros{};
    if (owner->losses_.Hole(samples)) ReportLossSoon();
    for (std::size_t left = samples; left > 0;) {
      const std::size_t part = std::min(left, kZeros.size());
      Take(std::span(kZeros.data(), part));
      left -= part;
    }
  }

  static void OnOverflow(pa_stream*, void* self) {
    auto* connection = static_cast<Connection*>(self);
    if (connection->owner->losses_.Overrun()) connection->ReportLossSoon();
  }

  void ReportLossSoon() { pa_context_rttime_restart(context, lossTimer, pa_rtclock_now() + kLossReportDelayUsec); }

  static void OnLossTimer(pa_mainloop_api* api, pa_time_event* timer, const timeval*, void* self) {
    auto* connection = static_cast<Connection*>(self);
    api->time_restart(timer, nullptr);
    connection->owner->losses_.Report(stderr);
  }

  // A retry after a failure, or the limit of an attempt that got no answer: start afresh.
  static void OnTimer(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
    auto* connection = static_cast<Connection*>(self);
    if (connection->owner->State() == CaptureState::kConnecting) {
      connection->owner->samples_.Ring().Clear();
      connection->owner->beats_.Reset();
      connection->SetState(CaptureState::kLost, "the sound server does not answer");
    }
    connection->Connect();
  }
};

PulseCapture::PulseCapture() : samples_(kStaleAfter) {}

std::vector<SoundSourceEntry> PulseCapture::Sources() const {
  std::lock_guard lock(sourcesMutex_);
  return sources_;
}

std::string PulseCapture::Source() const {
  std::lock_guard lock(sourcesMutex_);
  return choice_;
}

std::string PulseCapture::Device() const {
  std::lock_guard lock(sourcesMutex_);
  return device_;
}

void PulseCapture::SetSources(std::vector<SoundSourceEntry> sources) {
  std::lock_guard lock(sourcesMutex_);
  sources_ = std::move(sources);
}

void PulseCapture::SetDevice(const std::string& device) {
  std::lock_guard lock(sourcesMutex_);
  device_ = device;
}

void PulseCapture::SelectSource(const std::string& name) {
  {
    std::lock_guard lock(sourcesMutex_);
    choice_ = name.empty() ? std::string(kPlayedSound) : name;
  }
  if (!connection_ || connection_->loop == nullptr) return;
  // Not yet connected: the connection, once ready, records from the new choice.
  pa_threaded_mainloop_lock(connection_->loop);
  if (connection_->context != nullptr && pa_context_get_state(connection_->context) == PA_CONTEXT_READY) {
    connection_->Retarget();
  }
  pa_threaded_mainloop_unlock(connection_->loop);
}

std::uint32_t PulseCapture::Level() { return samples_.Level(); }

void PulseCapture::Spectrum(std::span<float, kSpectrumBins> out) { samples_.Spectrum(out); }

bool PulseCapture::WaitForSamples(Clock& clock, std::chrono::steady_clock::duration wait, std::stop_token stop) {
  return samples_.WaitForSamples(clock, wait, stop);
}

PulseCapture::~PulseCapture() {
  if (!connection_ || connection_->loop == nullptr) return;
  pa_threaded_mainloop_lock(connection_->loop);
  connection_->Teardown();
  if (connection_->timer != nullptr) connection_->api->time_free(connection_->timer);
  if (connection_->holdTimer != nullptr) connection_->api->time_free(connection_->holdTimer);
  if (connection_->lossTimer != nullptr) connection_->api->time_free(connection_->lossTimer);
  pa_threaded_mainloop_unlock(connection_->loop);
  pa_threaded_mainloop_stop(connection_->loop);
  pa_threaded_mainloop_free(connection_->loop);
}

bool PulseCapture::Start() {
  if (connection_) return connection_->loop != nullptr;
  connection_ = std::make_unique<Connection>();
  connection_->owner = this;
  connection_->loop = pa_threaded_mainloop_new();
  if (connection_->loop == nullptr) return false;
  connection_->api = pa_threaded_mainloop_get_api(connection_->loop);
  if (pa_threaded_mainloop_start(connection_->loop) < 0) {
    pa_threaded_mainloop_free(connection_->loop);
    connection_->loop = nullptr;
    return false;
  }
  // The capture thread's id, from the thread itself. The request is queued under the lock:
  // the thread may run it before the queueing call has finished with it.
  std::promise<pid_t> threadId;
  std::future<pid_t> threadIdAnswer = threadId.get_future();
  pa_threaded_mainloop_lock(connection_->loop);
  pa_threaded_mainloop_once_unlocked(
      connection_->loop,
      [](pa_threaded_mainloop*, void* promise) { static_cast<std::promise<pid_t>*>(promise)->set_value(gettid()); },
      &threadId);
  state_.store(CaptureState::kConnecting, std::memory_order_relaxed);
  connection_->timer = connection_->api->time_new(connection_->api, nullptr, &Connection::OnTimer, connection_.get());
  connection_->holdTimer =
      connection_->api->time_new(connection_->api, nullptr, &Connection::OnHoldTimer, connection_.get());
  connection_->lossTimer =
      connection_->api->time_new(connection_->api, nullptr, &Connection::OnLossTimer, connection_.get());
  connection_->Connect();
  pa_threaded_mainloop_unlock(connection_->loop);
  threadId_ = threadIdAnswer.get();
  return true;
}

}  // namespace glimmora
