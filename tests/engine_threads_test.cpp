// The engine thread running its passes, as in the program, while the main thread switches all
// channels off, clears the band levels, writes thresholds, changes the mode and waits for the
// end of a pass; a stop ends the engine's loop. Meant to be run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/control_ids.h"
#include "engine/effect_file_message.h"
#include "engine/zero_thresholds.h"
#include "tests/doubles/engine_rig.h"

namespace glimmora {
namespace {

TEST(EngineThreads, PassesRunWhileTheMainThreadChangesWhatTheyRead) {
  EngineRig rig;
  rig.state.ThresholdsLoaded = 1;
  rig.store.SetState(LevelBar, 20);
  rig.store.SetState(KeyboardToggle, 1);
  const std::vector<std::int16_t> tone = ToneSamples(300.0, 6000.0);
  rig.capture.SetSamples(tone);

  std::atomic<bool> stop{false};
  std::atomic<int> passes{0};
  std::thread engine([&] {
    while (!stop.load()) {
      rig.engine.Pass();
      passes.fetch_add(1);
    }
  });
  for (int round = 0; round < 3000 || passes.load() < 3000; ++round) {
    rig.store.SelectNumber(ModeCombo, static_cast<std::int8_t>(round / 50 % 6));
    rig.channels.SetChannel(0, 0);
    rig.indicators.ClearBandLevels();
    rig.store.SetState(ThresholdBarId(round % 18 + 1), round % 40);
    if (round % 100 == 0) ZeroThresholds(rig.store);
    if (round % 10 == 0) rig.engine.WaitForPassEnd();
  }
  stop = true;
  engine.join();
  EXPECT_GE(passes.load(), 3000);
  for (int ch = 0; ch <= kChannelCount; ++ch) {
    const int on = rig.state.ChannelOn[ch].load();
    EXPECT_TRUE(on == 0 || on == 1);
  }
}

// A message that is never closed: the engine waits after each pass until its stop is requested.
class NeverClosedMessage : public EffectFileMessage {
 public:
  void Show() override {}
  void WaitWhileShown(std::stop_token stop) override {
    std::unique_lock lock(mutex_);
    ++waits_;
    waiting_.notify_all();
    closed_.wait(lock, stop, [] { return false; });
  }
  void WaitForFirstWait() {
    std::unique_lock lock(mutex_);
    waiting_.wait(lock, [this] { return waits_ > 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any waiting_;
  std::condition_variable_any closed_;
  int waits_ = 0;
};

// A hang here is the failure: the stop must end both the engine's sleep and its wait for a
// message the GUI thread would have to close.
TEST(EngineThreads, AStopEndsTheLoopWhileItWaitsForTheMessageOrSleeps) {
  for (const bool message : {false, true}) {
    EngineRig rig;
    NeverClosedMessage never;
    if (message) rig.state.EffectFileError = &never;
    std::jthread engine([&](std::stop_token stop) { rig.engine.Run(stop); });
    if (message) never.WaitForFirstWait();
    engine.request_stop();
    engine.join();
  }
}

}  // namespace
}  // namespace glimmora
