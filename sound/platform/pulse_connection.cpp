#include "sound/platform/pulse_connection.h"

#include <string_view>
#include <utility>

#include "core/sound_sources.h"

namespace glimmora {

namespace {

constexpr pa_usec_t kRetryUsec = 1'000'000;         // a lost server is retried once a second
constexpr pa_usec_t kConnectLimitUsec = 5'000'000;  // a server that does not answer counts as lost

}  // namespace

PulseConnection::PulseConnection(pa_mainloop_api* api, std::function<std::string()> choice, SoundConsumer& consumer,
                                 CaptureStatus& status, CaptureLosses& losses, std::atomic<std::uint64_t>& received,
                                 PulseSourceList& sources)
    : api_(api),
      choice_(std::move(choice)),
      consumer_(consumer),
      status_(status),
      sources_(sources),
      stream_(consumer, status, losses, received, *this) {
  timer_ = api_->time_new(api_, nullptr, &PulseConnection::OnTimer, this);
  stream_.MakeTimers(api_);
}

void PulseConnection::Close() {
  Teardown();
  if (timer_ != nullptr) api_->time_free(timer_);
  timer_ = nullptr;
  stream_.FreeTimers();
}

// On the monotonic clock while a context exists (a wall-clock step must not delay the
// retry); on the wall clock only when no context could be made.
void PulseConnection::ArmTimer(pa_usec_t delay) {
  if (context_ != nullptr) {
    pa_context_rttime_restart(context_, timer_, pa_rtclock_now() + delay);
    return;
  }
  timeval when{};
  pa_gettimeofday(&when);
  pa_timeval_add(&when, delay);
  api_->time_restart(timer_, &when);
}

void PulseConnection::Fail(const char* reason) {
  stream_.StopHold();
  consumer_.Clear();
  sources_.Clear();
  status_.Lost(reason);
  ArmTimer(kRetryUsec);
}

void PulseConnection::Teardown() {
  stream_.Close();
  stream_.UseContext(nullptr);
  sources_.Forget();
  if (context_ != nullptr) {
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
}

void PulseConnection::Connect() {
  Teardown();
  context_ = pa_context_new(api_, "Glimmora");
  if (context_ == nullptr) {
    Fail("cannot create a client context");
    return;
  }
  stream_.UseContext(context_);
  ArmTimer(kConnectLimitUsec);
  pa_context_set_state_callback(context_, &PulseConnection::OnContextState, this);
  // Never spawn a server of our own: the desktop's server, when it comes, is found by the retry.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    Fail(pa_strerror(pa_context_errno(context_)));
  }
}

void PulseConnection::ChoiceChanged() {
  if (context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY) Retarget();
}

// The server is asked first: for the two defaults, and for which server it is; each reply
// acts on the choice current when it arrives.
void PulseConnection::Retarget() {
  pa_operation* operation = pa_context_get_server_info(context_, &PulseConnection::OnServerInfo, this);
  if (operation != nullptr) pa_operation_unref(operation);
}

void PulseConnection::OnServerInfo(pa_context* context, const pa_server_info* info, void* self) {
  auto* connection = static_cast<PulseConnection*>(self);
  const std::string choice = connection->choice_();
  if (info == nullptr) return;
  const bool pipewire =
      info->server_name != nullptr && std::string_view(info->server_name).find("PipeWire") != std::string_view::npos;
  connection->stream_.ServerIs(pipewire, info->sample_spec.rate);
  if (choice != kPlayedSound && choice != kDefaultInput) {
    connection->stream_.Record(choice);
  } else if (choice == kDefaultInput) {
    connection->stream_.Record(info->default_source_name != nullptr ? info->default_source_name : "");
  } else if (choice == kPlayedSound) {
    if (info->default_sink_name == nullptr || info->default_sink_name[0] == '\0') {
      connection->stream_.Record("");
      return;
    }
    pa_operation* operation =
        pa_context_get_sink_info_by_name(context, info->default_sink_name, &PulseConnection::OnDefaultSink, self);
    if (operation != nullptr) pa_operation_unref(operation);
  }
}

void PulseConnection::OnDefaultSink(pa_context*, const pa_sink_info* sink, int last, void* self) {
  auto* connection = static_cast<PulseConnection*>(self);
  if (last != 0 || sink == nullptr || connection->choice_() != kPlayedSound) return;
  connection->stream_.Record(sink->monitor_source_name != nullptr ? sink->monitor_source_name : "");
}

void PulseConnection::OnServerEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index,
                                    void* self) {
  auto* connection = static_cast<PulseConnection*>(self);
  switch (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) {
    case PA_SUBSCRIPTION_EVENT_SERVER:
      connection->Retarget();
      break;
    case PA_SUBSCRIPTION_EVENT_SOURCE:
      connection->sources_.List(context);
      if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_CHANGE) {
        connection->stream_.SourceChanged(index);
      }
      break;
    case PA_SUBSCRIPTION_EVENT_SINK_INPUT:
      connection->stream_.InputsChanged();
      break;
    default:
      break;
  }
}

// A connected server: watch its defaults, its sources and what plays, list the sources, record.
void PulseConnection::OnReady() {
  pa_context_set_subscribe_callback(context_, &PulseConnection::OnServerEvent, this);
  pa_operation* operation = pa_context_subscribe(
      context_,
      static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SOURCE |
                                          PA_SUBSCRIPTION_MASK_SINK_INPUT),
      nullptr, nullptr);
  if (operation != nullptr) pa_operation_unref(operation);
  sources_.List(context_);
  Retarget();
}

void PulseConnection::OnContextState(pa_context* context, void* self) {
  auto* connection = static_cast<PulseConnection*>(self);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
      connection->api_->time_restart(connection->timer_, nullptr);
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

void PulseConnection::StreamReady() { api_->time_restart(timer_, nullptr); }

// A retry after a failure, or the limit of an attempt that got no answer: start afresh.
void PulseConnection::OnTimer(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
  auto* connection = static_cast<PulseConnection*>(self);
  if (connection->status_.State() == CaptureState::kConnecting) {
    connection->consumer_.Clear();
    connection->status_.Lost("the sound server does not answer");
  }
  connection->Connect();
}

}  // namespace glimmora
