// Whether the capture listens to a sink's monitor, from what plays into that sink. While
// nothing plays, the capture is paused: it answers silence and drops what still arrives, the
// sound that has just ended; under PulseAudio the paused stream is also corked, so that the
// server does no work for it. Under PulseAudio the pause comes at once when nothing has played
// since the stream began, and otherwise only once nothing has played for a hold, so that a
// player that opens a new stream after a short pause (the next track, the next video) finds
// it running. Under PipeWire, where pausing costs nothing, it comes at once.
//
// Pure functions of the state; the capture arms the hold's timer when `holding` turns on,
// stops it when it turns off, and clears what it heard when `paused` turns on.
#pragma once

#include <chrono>

namespace glimmora {

// How long a monitor's stream keeps recording under PulseAudio after the last input into its
// sink stopped.
constexpr std::chrono::seconds kMonitorHold{5};

struct MonitorPause {
  bool paused = false;   // answering silence (under PulseAudio, corked)
  bool holding = false;  // nothing plays; paused when the hold runs out
  bool played = false;   // something played into the sink since the stream began

  bool operator==(const MonitorPause&) const = default;
};

// The state once the sink's inputs are known: whether one of them plays into the sink, under
// PipeWire or PulseAudio.
MonitorPause AfterInputs(MonitorPause now, bool playing, bool pipewire);

// The state when the hold has run out.
MonitorPause AfterHold(MonitorPause now);

}  // namespace glimmora
