// What the engine learns about the beat of the music, once per pass: whether a beat fell
// since it last asked (each beat is reported once), and the tempo with whether it is
// confident enough to step the running lights on.
//
// Thread: Take on the engine thread only; Tempo on any thread.
#pragma once

namespace glimmora {

struct BeatTempo {
  float bpm = 0.0f;
  bool confident = false;
};

struct BeatReading {
  bool beat = false;  // a beat fell since the previous Take
  BeatTempo tempo;
};

class BeatSource {
 public:
  virtual ~BeatSource() = default;
  virtual BeatReading Take() = 0;
  virtual BeatTempo Tempo() const = 0;
};

}  // namespace glimmora
