// The sleep after a silent pass waits for the capture's samples: samples that sound end it and
// the next pass starts at once; samples that stay silent leave the sleep to its deadline, so
// the passes keep their period. An effect line's pauses wait the same way. Also the ring's wait
// itself, across threads (run under ThreadSanitizer as well).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/engine_selection_operations.h"
#include "core/control_store.h"
#include "core/indicators.h"
#include "core/process_state.h"
#include "engine/channel_state.h"
#include "engine/effects.h"
#include "engine/engine_loop.h"
#include "hotkeys/hotkeys.h"
#include "sound/ring_capture.h"
#include "tests/doubles/engine_rig.h"
#include "tests/support/pin_lists.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

using std::chrono::steady_clock;

// The real ring capture, noting each pass (Level) and how each wait ended. At its wait number
// `deliverAt` it delivers `samples` into the ring just before waiting, as the sound server
// would during the sleep, and notes when the pass after that has come and gone.
class WatchedCapture : public RingCapture {
 public:
  WatchedCapture(std::vector<std::int16_t> samples, int deliverAt)
      : samples_(std::move(samples)), deliverAt_(deliverAt) {}

  std::uint32_t Level() override {
    Note("pass");
    return RingCapture::Level();
  }
  bool WaitForSamples(Clock& clock, steady_clock::duration wait, std::stop_token stop) override {
    if (++waits_ == deliverAt_) {
      Ring().Write(samples_);
      Ring().Delivered();
    }
    const bool samples = RingCapture::WaitForSamples(clock, wait, stop);
    Note(samples ? "wait: samples" : "wait: none");
    if (waits_ > deliverAt_ && wait >= std::chrono::milliseconds(Engine::kQuietSleepMs)) Note("wait: a fresh sleep");
    return samples;
  }

  // Returns the events once `count` were noted, or what was noted within a generous bound.
  std::vector<std::string> WaitForEvents(std::size_t count) {
    std::unique_lock lock(mutex_);
    noted_.wait_for(lock, std::chrono::seconds(30), [&] { return events_.size() >= count; });
    return events_;
  }

 private:
  void Note(const std::string& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    noted_.notify_all();
  }

  std::vector<std::int16_t> samples_;
  int deliverAt_;
  int waits_ = 0;  // engine thread only
  std::mutex mutex_;
  std::condition_variable noted_;
  std::vector<std::string> events_;  // guarded by mutex_
};

struct RunningEngine {
  explicit RunningEngine(std::vector<std::int16_t> samples, int deliverAt = 3)
      : capture(std::move(samples), deliverAt) {
    testing::MapEachPinToItsChannel(store);
    state.ThresholdsLoaded = 1;
    store.SetState(LevelBar, 20);
  }

  ProcessState state;
  ControlStore store;
  Indicators indicators{state, store};
  ChannelState channels{state, store, indicators};
  WatchedCapture capture;
  RecordingOutputs outputs{store};
  NoSleepClock clock;
  ScriptedHotkeyKeys keys;
  EngineSelectionOperations selectionOps{state, store, channels, indicators};
  Hotkeys hotkeys{state, store, keys, selectionOps};
  Engine engine{state, store, capture, clock, outputs, channels, indicators, hotkeys, selectionOps, 1};
};

TEST(QuietSleepWake, SoundEndsTheSleepAndSilenceKeepsItsDeadline) {
  struct Case {
    const char* name;
    std::vector<std::int16_t> samples;
    bool sounds;
    // From the third wait, the one during which the samples arrive, to the pass after it.
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"a tone", ToneSamples(300.0, 6000.0), true, {"wait: samples", "pass"}},
      // Below the silence limit but not 0: the engine looks, finds silence and sleeps on for
      // what is left of the same sleep, not a fresh one.
      {"a faint tone", ToneSamples(300.0, 2.0), false, {"wait: samples", "wait: none", "pass"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningEngine rig(c.samples);
    std::vector<std::string> events;
    {
      std::jthread engine([&](std::stop_token stop) { rig.engine.Run(stop); });
      // pass, wait, pass, wait, pass, then the third wait and what follows it.
      events = rig.capture.WaitForEvents(5 + c.events.size() + 1);
    }
    ASSERT_GE(events.size(), 5 + c.events.size());
    EXPECT_EQ(rig.engine.LastPassSounding(), c.sounds);
    const std::vector<std::string> before(events.begin(), events.begin() + 5);
    EXPECT_EQ(before, (std::vector<std::string>{"pass", "wait: none", "pass", "wait: none", "pass"}));
    const std::vector<std::string> after(events.begin() + 5, events.begin() + 5 + static_cast<long>(c.events.size()));
    EXPECT_EQ(after, c.events);
  }
}

// In a mode the sound drives, an effect line's pauses wait on the capture too: a tone delivered
// during the fifth pause ends the line there and the pass asks for no sleep; a faint one
// leaves the pause to its deadline and the line goes on.
TEST(QuietSleepWake, SoundEndsAnEffectLinesPause) {
  TempWorkingDirectory folder;
  WriteFileBytes("effect.sdu", "Dots\n101000000000000001\n");
  const struct {
    const char* name;
    std::vector<std::int16_t> samples;
    std::size_t channelsShown;
    int sleepMs;
  } cases[] = {
      {"a tone", ToneSamples(300.0, 6000.0), 5, 0},
      {"a faint tone", ToneSamples(300.0, 2.0), 18, Engine::kQuietSleepMs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunningEngine rig(c.samples, 5);
    LoadEffect(rig.state, rig.store, "Dots");
    rig.store.SelectNumber(ModeCombo, 4);
    EXPECT_EQ(rig.engine.Pass({}), c.sleepMs);
    const auto shown = std::count_if(rig.outputs.calls.begin(), rig.outputs.calls.end(),
                                     [](const std::string& call) { return call.starts_with("dmx "); });
    EXPECT_EQ(static_cast<std::size_t>(shown), c.channelsShown);
  }
}

// A hang here is the failure: a delivery from the writer's thread, or a stop request, ends a
// wait whose deadline is an hour away.
TEST(QuietSleepWake, TheRingsWaitEndsOnADeliveryOrAStop) {
  NoSleepClock clock;
  RingCapture capture;
  capture.Level();
  const steady_clock::duration hour = std::chrono::hours(1);
  {
    std::jthread writer([&] {
      const std::vector<std::int16_t> fragment = ToneSamples(300.0, 6000.0);
      capture.Ring().Write(fragment);
      capture.Ring().Delivered();
    });
    EXPECT_TRUE(capture.WaitForSamples(clock, hour, {}));
  }
  // That delivery was seen: nothing new comes in a short wait.
  EXPECT_FALSE(capture.WaitForSamples(clock, std::chrono::milliseconds(20), {}));

  std::stop_source stop;
  std::jthread stopper([&] { stop.request_stop(); });
  EXPECT_FALSE(capture.WaitForSamples(clock, hour, stop.get_token()));
}

}  // namespace
}  // namespace glimmora
