// An effect step line as the lamps show it: channels 1..18 one after another, each with its DMX
// value and then a 4 ms pause, every wait going through the engine's clock; the pass lock is
// free during those pauses, and sound that comes back during a line stops the rest of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/effects.h"
#include "tests/doubles/engine_rig.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

using namespace std::chrono_literals;

// "dmx c v" for each channel of the line 101000000000000001, each followed by "sleep 4".
std::vector<std::string> LineWithPauses(int channels) {
  std::vector<std::string> calls;
  for (int c = 1; c <= channels; ++c) {
    calls.push_back("dmx " + std::to_string(c) + (c == 1 || c == 3 || c == 18 ? " 255" : " 0"));
    calls.push_back("sleep 4");
  }
  return calls;
}

std::vector<std::string> SleepsAndDmx(const std::vector<std::string>& calls) {
  std::vector<std::string> kept;
  for (const std::string& call : calls) {
    if (call.starts_with("dmx ") || call.starts_with("sleep ")) kept.push_back(call);
  }
  return kept;
}

struct EffectLineTest : testing::Test {
  EffectLineTest() {
    WriteFileBytes("effect.sdu", "Dots\n101000000000000001\n");
    LoadEffect(rig.state, rig.store, "Dots");
    rig.clock.onSleep = [this](int ms) { rig.outputs.calls.push_back("sleep " + std::to_string(ms)); };
  }

  TempWorkingDirectory folder;
  EngineRig rig;
};

// The engine loop itself: one silent pass shows the line and then sleeps its 5 ms, all through
// the clock.
TEST_F(EffectLineTest, EachChannelOfALineIsFollowedByItsPauseAndThePassByItsSleep) {
  std::stop_source stop;
  rig.clock.onSleep = [&](int ms) {
    rig.outputs.calls.push_back("sleep " + std::to_string(ms));
    if (ms == Engine::kQuietSleepMs) stop.request_stop();
  };
  rig.engine.Run(stop.get_token());

  std::vector<std::string> expected = LineWithPauses(18);
  expected.push_back("sleep 5");
  EXPECT_EQ(SleepsAndDmx(rig.outputs.calls), expected);
  // The pass's frame (port bytes of the whole line) goes out after the line's last pause.
  const auto usb = std::find_if(rig.outputs.calls.begin(), rig.outputs.calls.end(),
                                [](const std::string& call) { return call.starts_with("usb "); });
  ASSERT_NE(usb, rig.outputs.calls.end());
  EXPECT_EQ(*(usb - 1), "sleep 4");
}

TEST_F(EffectLineTest, ThePassLockIsFreeDuringTheLinesPauses) {
  std::atomic<bool> waited{false};
  std::thread waiter;
  bool returnedInPause = false;
  rig.clock.onSleep = [&](int ms) {
    if (ms != Engine::kChannelPauseMs || waiter.joinable()) return;
    waiter = std::thread([&] {
      rig.engine.WaitForPassEnd();
      waited = true;
    });
    for (auto end = std::chrono::steady_clock::now() + 20s; !waited && std::chrono::steady_clock::now() < end;) {
      std::this_thread::sleep_for(1ms);
    }
    returnedInPause = waited.load();
  };
  rig.engine.Pass();
  waiter.join();
  EXPECT_TRUE(returnedInPause) << "WaitForPassEnd waited for the line's pauses";
}

// Sound during the fifth pause: in a mode that the sound drives, the line stops there and the
// pass asks for no sleep, so the sounding pass follows at once and its lights stay; in mode 0
// the effect plays on.
TEST_F(EffectLineTest, SoundDuringALineStopsItUnlessTheModeIsNone) {
  const struct {
    int mode;
    int channelsShown;
    int sleepMs;
  } cases[] = {{0, 18, Engine::kQuietSleepMs}, {4, 5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    EngineRig rig;
    LoadEffect(rig.state, rig.store, "Dots");
    rig.store.SelectNumber(ModeCombo, static_cast<std::int8_t>(c.mode));
    int pauses = 0;
    rig.clock.onSleep = [&](int ms) {
      rig.outputs.calls.push_back("sleep " + std::to_string(ms));
      if (++pauses == 5) {
        rig.SetTotal(1.0f);
        rig.capture.level = 1900;
      }
    };
    EXPECT_EQ(rig.engine.Pass(), c.sleepMs);
    std::vector<std::string> line = LineWithPauses(c.channelsShown);
    EXPECT_EQ(SleepsAndDmx(rig.outputs.calls), line);
    rig.outputs.calls.clear();
    rig.engine.Pass();
    if (c.mode == 4) {
      EXPECT_TRUE(rig.engine.LastPassSounding());
      EXPECT_EQ(rig.state.ChannelOn[18].load(), 1) << "the level meter lights all 18 channels";
      EXPECT_EQ(SleepsAndDmx(rig.outputs.calls).size(), 18u) << "the meter's values, and nothing of the line";
    }
  }
}

}  // namespace
}  // namespace glimmora
