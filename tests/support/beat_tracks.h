// Drum tracks with known beat times, made here for the beat tracker's test and benchmark:
// 22050 Hz mono 16-bit, synthesised kick, snare and hi-hat hits on a tempo grid, optionally
// under a pink-noise bed, plus a beatless pad.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glimmora {

enum class Groove {
  kFourOnTheFloor,   // kick on every beat
  kBackbeat,         // kick on 1 and 3, snare on 2 and 4
  kHiHatEighths,     // the backbeat with hi-hats on eighths
  kHiHatSixteenths,  // the backbeat with hi-hats on sixteenths
  kSwing,            // the backbeat with swung eighth hi-hats (the off-beat at two thirds)
  kDrumBreak,        // a syncopated break: kicks off the beat, snares and ghost notes
  kPad,              // a slowly swelling chord, no beat
};

struct TrackRecipe {
  std::string name;
  Groove groove = Groove::kFourOnTheFloor;
  double bpm = 120.0;
  double bpmAfterChange = 0.0;  // 0: one tempo throughout
  double changeAtSeconds = 0.0;
  bool noise = false;  // a pink-noise bed at noiseDb against the drums' RMS
  double noiseDb = 0.0;
  double seconds = 30.0;
};

struct BeatTrack {
  static constexpr int kSampleRate = 22050;
  std::vector<std::int16_t> samples;
  std::vector<double> beats;  // seconds; empty for the pad
};

BeatTrack MakeBeatTrack(const TrackRecipe& recipe);

// The benchmark's table: four-on-the-floor at 90, 120, 128, 140 and 174 BPM, backbeat,
// hi-hats on eighths and sixteenths, swing, 120 to 128 BPM at 15 s, a break and a pad; each
// clean and under pink noise at 0 and -10 dB.
std::vector<TrackRecipe> BenchmarkTracks();

}  // namespace glimmora
