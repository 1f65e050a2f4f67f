// When the capture listens to a sink's monitor: at once while something plays into the sink;
// paused at once when nothing has played since the stream began, or under PipeWire; under
// PulseAudio otherwise only once a hold has run out, which a new sound ends.
#include "sound/monitor_pause.h"

#include <gtest/gtest.h>

#include <string>

namespace glimmora {
namespace {

std::string Describe(const MonitorPause& state) {
  return std::string(state.paused ? "paused" : "listening") + (state.holding ? ", holding" : "") +
         (state.played ? ", played" : "");
}

constexpr MonitorPause kFresh{};
constexpr MonitorPause kListening{.paused = false, .holding = false, .played = true};
constexpr MonitorPause kHolding{.paused = false, .holding = true, .played = true};
constexpr MonitorPause kPausedAfterSound{.paused = true, .holding = false, .played = true};
constexpr MonitorPause kPausedBeforeSound{.paused = true, .holding = false, .played = false};

TEST(MonitorPause, FollowsWhatPlaysIntoTheSink) {
  const struct {
    const char* what;
    MonitorPause now;
    bool playing;
    bool pipewire;
    MonitorPause next;
  } cases[] = {
      {"nothing has played yet: paused at once", kFresh, false, false, kPausedBeforeSound},
      {"nothing has played yet, PipeWire", kFresh, false, true, kPausedBeforeSound},
      {"the first sound", kPausedBeforeSound, true, false, kListening},
      {"the first sound, PipeWire", kPausedBeforeSound, true, true, kListening},
      {"the sound stops: held", kListening, false, false, kHolding},
      {"the sound stops, PipeWire: paused at once", kListening, false, true, kPausedAfterSound},
      {"still nothing while held: the hold runs on", kHolding, false, false, kHolding},
      {"a sound while held ends the hold", kHolding, true, false, kListening},
      {"still nothing after the hold", kPausedAfterSound, false, false, kPausedAfterSound},
      {"a sound after the hold", kPausedAfterSound, true, false, kListening},
      {"sound goes on", kListening, true, false, kListening},
  };
  for (const auto& c : cases) {
    const MonitorPause next = AfterInputs(c.now, c.playing, c.pipewire);
    EXPECT_EQ(next, c.next) << c.what << ": " << Describe(next);
  }
}

TEST(MonitorPause, TheHoldRunningOutPauses) {
  const MonitorPause next = AfterHold(kHolding);
  EXPECT_EQ(next, kPausedAfterSound) << Describe(next);
  EXPECT_EQ(AfterInputs(next, true, false), kListening);
}

}  // namespace
}  // namespace glimmora
