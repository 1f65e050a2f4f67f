// The beat tracker on generated drum tracks: the tempo it settles on and the beats it
// reports, as the engine takes them once per 10 ms of sound.
#include "engine/beat_tracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

#include "tests/support/beat_tracks.h"

namespace glimmora {
namespace {

constexpr int kFragment = 220;  // 10 ms

struct Heard {
  std::vector<double> beats;  // seconds at which Take reported a beat
  BeatTempo tempo;            // at the end
};

Heard Listen(BeatTracker& tracker, const BeatTrack& track) {
  Heard heard;
  const std::span<const std::int16_t> all(track.samples);
  for (std::size_t at = 0; at + kFragment <= all.size(); at += kFragment) {
    tracker.Feed(all.subspan(at, kFragment));
    const BeatReading reading = tracker.Take();
    if (reading.beat) heard.beats.push_back(static_cast<double>(at + kFragment) / BeatTrack::kSampleRate);
  }
  heard.tempo = tracker.Tempo();
  return heard;
}

// Share of the true beats from `from` seconds on that have a reported beat within 70 ms.
double BeatsFound(const std::vector<double>& truth, const std::vector<double>& reported, double from) {
  int total = 0;
  int found = 0;
  for (double beat : truth) {
    if (beat < from) continue;
    ++total;
    for (double r : reported) {
      if (std::abs(r - beat) <= 0.070) {
        ++found;
        break;
      }
    }
  }
  return total > 0 ? static_cast<double>(found) / total : 0;
}

TEST(BeatTracker, FollowsGeneratedTracks) {
  const TrackRecipe recipes[] = {
      {"kick 128", Groove::kFourOnTheFloor, 128, 0, 0, false, 0, 20},
      {"hats 8ths 100 under pink noise", Groove::kHiHatEighths, 100, 0, 0, true, -10, 20},
      // aubio's own phase runs early at fast tempi, and its grid keeps the old tempo for a
      // while after a change.
      {"kick 174", Groove::kFourOnTheFloor, 174, 0, 0, false, 0, 20},
      {"kick 120 then 128", Groove::kFourOnTheFloor, 120, 128, 15, false, 0, 30},
      // A noise bed as loud as the drums: the kick is heard in the low band.
      {"kick 128 under pink noise as loud", Groove::kFourOnTheFloor, 128, 0, 0, true, 0, 20},
  };
  for (const TrackRecipe& recipe : recipes) {
    SCOPED_TRACE(recipe.name);
    BeatTracker tracker;
    const BeatTrack track = MakeBeatTrack(recipe);
    const Heard heard = Listen(tracker, track);
    EXPECT_TRUE(heard.tempo.confident);
    const double bpm = recipe.bpmAfterChange > 0 ? recipe.bpmAfterChange : recipe.bpm;
    EXPECT_NEAR(heard.tempo.bpm, bpm, bpm * 0.02);
    EXPECT_GE(BeatsFound(track.beats, heard.beats, 5.0), 0.9);
    // Each beat is reported once: no more reports than beats.
    EXPECT_LE(heard.beats.size(), track.beats.size());
  }
}

TEST(BeatTracker, SilenceAndLossDropTheConfidence) {
  BeatTracker tracker;
  Listen(tracker, MakeBeatTrack({"kick 120", Groove::kFourOnTheFloor, 120, 0, 0, false, 0, 12}));
  ASSERT_TRUE(tracker.Tempo().confident);
  const std::vector<std::int16_t> silence(BeatTrack::kSampleRate * 2, 0);
  tracker.Feed(silence);
  EXPECT_FALSE(tracker.Tempo().confident);
  tracker.Take();
  tracker.Feed(silence);
  EXPECT_FALSE(tracker.Take().beat);

  BeatTracker lost;
  Listen(lost, MakeBeatTrack({"kick 120", Groove::kFourOnTheFloor, 120, 0, 0, false, 0, 12}));
  lost.Reset();
  EXPECT_FALSE(lost.Tempo().confident);
}

}  // namespace
}  // namespace glimmora
