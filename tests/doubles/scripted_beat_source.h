// A beat source the test drives: Beat() makes the next Take report one beat; the tempo and
// its confidence are set directly.
#pragma once

#include "sound/beat_source.h"

namespace glimmora {

class ScriptedBeatSource : public BeatSource {
 public:
  void Beat() { pending = true; }

  BeatReading Take() override {
    const BeatReading reading{pending, tempo};
    pending = false;
    return reading;
  }
  BeatTempo Tempo() const override { return tempo; }

  bool pending = false;
  BeatTempo tempo{128.0f, true};
};

}  // namespace glimmora
