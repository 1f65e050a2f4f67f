// The beat tracker on generated drum tracks: the tempo it settles on and the beats it
// reports, as the engine takes them once per 10 ms of sound.
#include "sound/beat_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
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
      // A slow break whose eighths, at 180 bpm, the comb hears about as well as the beat.
      {"break 88", Groove::kDrumBreak, 88, 0, 0, false, 0, 20},
      {"break 88 under pink noise", Groove::kDrumBreak, 88, 0, 0, true, -10, 20},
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

TEST(BeatTracker, FindsTheTempoWithinFiveSecondsUnderLoudNoise) {
  // Under a noise bed as loud as the drums aubio on the whole sound first tries 3/2 or twice
  // the tempo and settles after 5 s; the low band's steady beats give the tempo sooner.
  const TrackRecipe recipes[] = {
      {"backbeat 100 under pink noise as loud", Groove::kBackbeat, 100, 0, 0, true, 0, 30},
      {"swing 96 under pink noise as loud", Groove::kSwing, 96, 0, 0, true, 0, 30},
  };
  for (const TrackRecipe& recipe : recipes) {
    SCOPED_TRACE(recipe.name);
    BeatTracker tracker;
    BeatTrack track = MakeBeatTrack(recipe);
    track.samples.resize(5 * BeatTrack::kSampleRate + kFragment);
    const Heard heard = Listen(tracker, track);
    EXPECT_TRUE(heard.tempo.confident);
    EXPECT_NEAR(heard.tempo.bpm, recipe.bpm, recipe.bpm * 0.02);
  }
}

// Every report, as the engine would take it once per 10 ms of sound.
struct Report {
  double takenAt;  // seconds: the end of the fragment after which Take reported it
  double grid;     // seconds: the grid point of the beat reported
  bool confident;
  float bpm;  // the tempo at that Take
};

std::vector<Report> Reports(BeatTracker& tracker, std::span<const std::int16_t> samples) {
  std::vector<Report> reports;
  for (std::size_t at = 0; at + kFragment <= samples.size(); at += kFragment) {
    tracker.Feed(samples.subspan(at, kFragment));
    const BeatReading reading = tracker.Take();
    if (reading.beat)
      reports.push_back({static_cast<double>(at + kFragment) / BeatTrack::kSampleRate, tracker.ReportedBeatSeconds(),
                         reading.tempo.confident, reading.tempo.bpm});
  }
  return reports;
}

std::vector<double> ConfidentGrid(const std::vector<Report>& reports) {
  std::vector<double> grid;
  for (const Report& r : reports)
    if (r.confident) grid.push_back(r.grid);
  return grid;
}

TEST(BeatTracker, ReportsEachGridBeatOnceALeadAheadWhileConfident) {
  constexpr double kBpm = 128;
  constexpr double kPeriod = 60.0 / kBpm;
  constexpr double kLead = BeatTracker::kLeadSeconds;
  constexpr double kSeconds = 16;
  const BeatTrack track = MakeBeatTrack({"kick 128", Groove::kFourOnTheFloor, kBpm, 0, 0, false, 0, kSeconds});
  // The music stops: a second of silence drops the grid and with it the confidence.
  std::vector<std::int16_t> samples = track.samples;
  samples.resize(samples.size() + 3 * BeatTrack::kSampleRate, 0);

  BeatTracker atGrid(0.0);
  BeatTracker ahead;
  const std::vector<Report> late = Reports(atGrid, samples);
  const std::vector<Report> early = Reports(ahead, samples);
  const std::vector<double> grid = ConfidentGrid(early);
  ASSERT_GE(grid.size(), 20u);

  // The lead moves when a beat is reported, not where it is: the same grid beats.
  const std::vector<double> gridAtGrid = ConfidentGrid(late);
  ASSERT_EQ(grid.size(), gridAtGrid.size());
  for (std::size_t i = 0; i < grid.size(); ++i) EXPECT_NEAR(grid[i], gridAtGrid[i], 1e-3) << i;

  // Each grid beat once; the confident ones a lead ahead of their grid point, within the hop
  // and the fragment that hold the report, the others once their grid point has passed. The
  // beat counted as the tempo becomes confident may come late: the lead starts with the next.
  const double hop = static_cast<double>(BeatTracker::kHopSamples) / BeatTrack::kSampleRate;
  const double fragment = static_cast<double>(kFragment) / BeatTrack::kSampleRate;
  for (std::size_t i = 0; i < early.size(); ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      EXPECT_GT(early[i].grid - early[i - 1].grid, kPeriod / 2);
    }
    if (!early[i].confident) {
      EXPECT_GE(early[i].takenAt, early[i].grid);
      continue;
    }
    if (i == 0 || !early[i - 1].confident) continue;
    EXPECT_GE(early[i].takenAt - early[i].grid, -kLead);
    EXPECT_LE(early[i].takenAt - early[i].grid, -kLead + hop + fragment);
  }
  // Nothing once a second of silence has dropped the grid and the confidence.
  EXPECT_FALSE(ahead.Tempo().confident);
  EXPECT_LT(early.back().takenAt, kSeconds + 1.0);

  // Without a confident tempo no beat comes ahead: aubio places beats on a beatless pad too.
  BeatTracker onPad;
  const std::vector<Report> pad = Reports(onPad, MakeBeatTrack({"pad", Groove::kPad, 120, 0, 0, false, 0, 20}).samples);
  EXPECT_FALSE(pad.empty());
  for (const Report& r : pad) {
    EXPECT_FALSE(r.confident);
    EXPECT_GE(r.takenAt, r.grid);
  }
}

TEST(BeatTracker, AGridThatMovesGivesNoDoubleAndNoLostStep) {
  // Under noise at fast tempi the grid moves or is dropped now and then while a beat is
  // reported ahead of it.
  const TrackRecipe recipes[] = {
      {"kick 140 under pink noise", Groove::kFourOnTheFloor, 140, 0, 0, true, -10, 30},
      {"kick 174 under pink noise", Groove::kFourOnTheFloor, 174, 0, 0, true, -10, 30},
  };
  for (const TrackRecipe& recipe : recipes) {
    SCOPED_TRACE(recipe.name);
    const double period = 60.0 / recipe.bpm;
    const BeatTrack track = MakeBeatTrack(recipe);
    BeatTracker atGrid(0.0);
    BeatTracker ahead;
    const std::vector<Report> counted = Reports(atGrid, track.samples);
    const std::vector<Report> early = Reports(ahead, track.samples);
    for (std::size_t i = 1; i < early.size(); ++i) EXPECT_GT(early[i].grid - early[i - 1].grid, period / 2) << i;
    // Every beat the grid counts without a lead is reported with it.
    for (const Report& beat : counted) {
      EXPECT_TRUE(std::any_of(early.begin(), early.end(), [&](const Report& r) {
        return std::abs(r.grid - beat.grid) < period / 2;
      })) << beat.grid;
    }
    EXPECT_LE(early.size(), track.beats.size());
  }
}

TEST(BeatTracker, AfterAResetOnlyTheNewSoundsBeatsAreReported) {
  // The capture resets the tracker when its stream is lost or changes. The sound that follows
  // starts half a beat off the old grid, at the old tempo and at another: no beat reported
  // lies on the old grid, a confident tempo is the new sound's, and the engine steps on the
  // new sound's beats once that tempo is found.
  constexpr double kOldBpm = 128;
  const double oldPeriod = 60.0 / kOldBpm;
  BeatTrack old = MakeBeatTrack({"kick 128", Groove::kFourOnTheFloor, kOldBpm, 0, 0, false, 0, 12});
  old.samples.resize(old.samples.size() / kFragment * kFragment);
  const double resetAt = static_cast<double>(old.samples.size()) / BeatTrack::kSampleRate;
  // The old grid's beats lie at old.beats[0] + k oldPeriod; silence before the new sound puts
  // its first beat half a period off them.
  double gap = std::fmod(oldPeriod / 2 - resetAt, oldPeriod);
  if (gap < 0) gap += oldPeriod;
  const auto gapSamples = static_cast<std::size_t>(std::lround(gap * BeatTrack::kSampleRate));
  const double start = resetAt + static_cast<double>(gapSamples) / BeatTrack::kSampleRate;

  for (const double bpm : {kOldBpm, 100.0}) {
    SCOPED_TRACE(bpm);
    BeatTracker tracker;
    Reports(tracker, old.samples);
    ASSERT_TRUE(tracker.Tempo().confident);
    tracker.Reset();
    EXPECT_FALSE(tracker.Tempo().confident);

    const BeatTrack track = MakeBeatTrack({"new sound", Groove::kFourOnTheFloor, bpm, 0, 0, false, 0, 20});
    std::vector<std::int16_t> samples(gapSamples, 0);
    samples.insert(samples.end(), track.samples.begin(), track.samples.end());
    std::vector<double> newBeats;
    for (const double beat : track.beats) newBeats.push_back(start + beat);

    // A report belongs to a beat from a lead ahead of it (give or take the grid's 35 ms) to
    // 70 ms after it. After the last beat the grid runs on until silence drops it.
    const auto onNewBeat = [&](double at) {
      return std::any_of(newBeats.begin(), newBeats.end(), [&](double beat) {
        return at - beat >= -BeatTracker::kLeadSeconds - 0.035 && at - beat <= 0.070;
      });
    };
    std::vector<double> stepped;
    for (const Report& r : Reports(tracker, samples)) {
      const double at = resetAt + r.takenAt;
      if (at > newBeats.back() + 0.070) break;
      const double offOldGrid = std::abs(std::remainder(at - old.beats[0], oldPeriod));
      EXPECT_TRUE(onNewBeat(at)) << "a beat reported at " << at << " s, " << offOldGrid << " s off the old grid";
      if (!r.confident) continue;
      EXPECT_NEAR(r.bpm, bpm, bpm * 0.02) << "a confident tempo at " << at << " s";
      stepped.push_back(at);
    }
    EXPECT_TRUE(tracker.Tempo().confident);
    EXPECT_NEAR(tracker.Tempo().bpm, bpm, bpm * 0.02);
    EXPECT_GE(BeatsFound(newBeats, stepped, start + 5.0), 0.9);
  }
}

TEST(BeatTracker, StaysConfidentThroughABreakInTheDrums) {
  // Two seconds of a beatless pad in place of the drums, which then come back on the same grid:
  // the confidence holds throughout.
  constexpr int kRate = BeatTrack::kSampleRate;
  const BeatTrack kick = MakeBeatTrack({"kick 128", Groove::kFourOnTheFloor, 128, 0, 0, false, 0, 20});
  const BeatTrack pad = MakeBeatTrack({"pad", Groove::kPad, 128, 0, 0, false, 0, 2});
  std::vector<std::int16_t> samples = kick.samples;
  std::copy(pad.samples.begin(), pad.samples.begin() + 2 * kRate, samples.begin() + 10 * kRate);
  BeatTracker tracker;
  bool confidentThroughout = true;
  const std::span<const std::int16_t> all(samples);
  for (std::size_t at = 0; at + kFragment <= all.size(); at += kFragment) {
    tracker.Feed(all.subspan(at, kFragment));
    if (at >= static_cast<std::size_t>(6 * kRate) && !tracker.Tempo().confident) confidentThroughout = false;
  }
  EXPECT_TRUE(confidentThroughout);
}

TEST(BeatTracker, RegainsTheTempoSoonAfterALongBreak) {
  // Eight seconds of a pad under the same noise bed in place of the drums lose the confidence;
  // when the drums come back on the same tempo it returns within two seconds, while the comb's
  // window still holds the break. A pad that goes on never brings it back.
  constexpr int kRate = BeatTrack::kSampleRate;
  struct Case {
    Groove groove;
    const char* name;
    int drumsBackAt;  // seconds; past the end: never
  };
  const Case cases[] = {
      {Groove::kFourOnTheFloor, "kick 128 under pink noise", 18},
      {Groove::kBackbeat, "backbeat 128 under pink noise", 18},
      {Groove::kFourOnTheFloor, "kick 128 then a pad, under pink noise", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BeatTrack drums = MakeBeatTrack({c.name, c.groove, 128, 0, 0, true, 0, 30});
    const BeatTrack pad = MakeBeatTrack({"pad", Groove::kPad, 128, 0, 0, true, 0, 20});
    std::vector<std::int16_t> samples = drums.samples;
    std::copy(pad.samples.begin(), pad.samples.begin() + (c.drumsBackAt - 10) * kRate, samples.begin() + 10 * kRate);
    BeatTracker tracker;
    double lost = -1, back = -1;
    const std::span<const std::int16_t> all(samples);
    for (std::size_t at = 0; at + kFragment <= all.size(); at += kFragment) {
      tracker.Feed(all.subspan(at, kFragment));
      const double now = static_cast<double>(at + kFragment) / kRate;
      const bool confident = tracker.Tempo().confident;
      if (now > 10 && lost < 0 && !confident) lost = now;
      if (lost > 0 && back < 0 && confident) back = now;
    }
    EXPECT_GT(lost, 10);
    EXPECT_LT(lost, c.drumsBackAt);
    if (c.drumsBackAt < 30) {
      EXPECT_GT(back, c.drumsBackAt);
      EXPECT_LT(back, c.drumsBackAt + 2.0);
    } else {
      EXPECT_LT(back, 0);
    }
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

  // After the silence between two songs, what follows is judged on its own: a pad is never
  // taken for a beat, and the next song's tempo is its own from the start.
  BeatTracker between;
  Listen(between, MakeBeatTrack({"kick 90", Groove::kFourOnTheFloor, 90, 0, 0, false, 0, 12}));
  for (const TrackRecipe& next :
       {TrackRecipe{"pad under pink noise", Groove::kPad, 0, 0, 0, true, 0, 12},
        TrackRecipe{"break 136 under pink noise", Groove::kDrumBreak, 136, 0, 0, true, 0, 12}}) {
    SCOPED_TRACE(next.name);
    between.Feed(std::vector<std::int16_t>(3 * BeatTrack::kSampleRate, 0));
    for (const Report& r : Reports(between, MakeBeatTrack(next).samples)) {
      if (!r.confident) continue;
      if (next.groove == Groove::kPad)
        ADD_FAILURE() << "confident at " << r.bpm << " bpm " << r.takenAt << " s into the pad";
      else
        EXPECT_NEAR(r.bpm, next.bpm, next.bpm * 0.02) << r.takenAt;
    }
  }

  BeatTracker lost;
  Listen(lost, MakeBeatTrack({"kick 120", Groove::kFourOnTheFloor, 120, 0, 0, false, 0, 12}));
  lost.Reset();
  EXPECT_FALSE(lost.Tempo().confident);
}

}  // namespace
}  // namespace glimmora
