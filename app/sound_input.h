// The sound as the program takes it in: the capture from the sound server hands every
// delivery to the ring the engine's level and spectrum are made from, and to the beat
// tracker; a gap, a pause or another source clears both at once.
//
// Threads: as PulseCapture, RingCapture and BeatTracker say; made and destroyed on the main
// thread. The capture is destroyed first, so that nothing is delivered to the others once
// they are gone.
#pragma once

#include "sound/beat_tracker.h"
#include "sound/platform/pulse_capture.h"
#include "sound/ring_capture.h"
#include "sound/sound_consumer.h"

namespace glimmora {

struct SoundInput {
  RingCapture spectrum{PulseCapture::kStaleAfter};
  BeatTracker beats;
  SoundConsumers consumers{&spectrum.Ring(), &beats};
  PulseCapture capture{consumers};
};

}  // namespace glimmora
