// The capture's connection to the PulseAudio server (or pipewire-pulse): connects without
// ever spawning a server, follows the server's changes of its defaults and of its sources,
// and opens the record stream on the device of the chosen source (core/sound_sources.h): the
// monitor of the server's default sink, the default source, or a source by name. A named
// source that is missing counts as no source.
//
// Without a server, after the server died, or when an attempt gets no answer within a few
// seconds, the consumers are cleared, the sources forgotten, and the connection tried again
// about once a second until the server is back. Nothing here waits for the server.
//
// Threads: everything with the capture's mainloop lock held, where PulseAudio's callbacks
// also run.
#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "sound/capture_losses.h"
#include "sound/capture_status.h"
#include "sound/platform/pulse_record_stream.h"
#include "sound/platform/pulse_source_list.h"
#include "sound/sound_consumer.h"

namespace glimmora {

class PulseConnection : private PulseRecordStream::Listener {
 public:
  // `choice` answers the source chosen at the moment it is asked.
  PulseConnection(pa_mainloop_api* api, std::function<std::string()> choice, SoundConsumer& consumer,
                  CaptureStatus& status, CaptureLosses& losses, std::atomic<std::uint64_t>& received,
                  PulseSourceList& sources);
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  // The first attempt; later ones follow by themselves.
  void Connect();
  // The choice changed: a ready connection records from it at once; one not ready yet does
  // when it is.
  void ChoiceChanged();
  // Closes everything and frees the timers: nothing of it runs afterwards.
  void Close();

 private:
  void ArmTimer(pa_usec_t delay);
  void Fail(const char* reason);
  void Teardown();
  // Finds the device of the current choice and records from it.
  void Retarget();
  static void OnServerInfo(pa_context* context, const pa_server_info* info, void* self);
  static void OnDefaultSink(pa_context* context, const pa_sink_info* sink, int last, void* self);
  static void OnServerEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self);
  void OnReady();
  static void OnContextState(pa_context* context, void* self);
  static void OnTimer(pa_mainloop_api* api, pa_time_event* timer, const timeval* when, void* self);
  void StreamReady() override;
  void StreamFailed(const char* reason) override { Fail(reason); }

  pa_mainloop_api* api_;
  std::function<std::string()> choice_;
  SoundConsumer& consumer_;
  CaptureStatus& status_;
  PulseSourceList& sources_;
  PulseRecordStream stream_;
  pa_context* context_ = nullptr;
  pa_time_event* timer_ = nullptr;  // the retry, or the limit on a connection attempt
};

}  // namespace glimmora
