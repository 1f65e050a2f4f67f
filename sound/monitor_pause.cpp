/*
 * Playing resumes at once. Silence pauses at once under PipeWire or before anything has played;
 * otherwise it starts a hold, unless already paused, that AfterHold ends.
 */
#include "sound/monitor_pause.h"

namespace glimmora {

MonitorPause AfterInputs(MonitorPause now, bool playing, bool pipewire) {
  if (playing) return {.paused = false, .holding = false, .played = true};
  if (!now.played || pipewire) return {.paused = true, .holding = false, .played = now.played};
  if (!now.paused) now.holding = true;
  return now;
}

MonitorPause AfterHold(MonitorPause now) { return {.paused = true, .holding = false, .played = now.played}; }

}  // namespace glimmora
