// The engine thread stepping through effects, and choosing them at random, while the main
// thread lists and loads effects and moves the speed bar. Meant to be run under
// ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "core/control_ids.h"
#include "engine/effects.h"
#include "tests/doubles/counting_effect_message.h"
#include "tests/doubles/engine_rig.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

TEST(EffectThreads, TheEngineStepsWhileTheMainThreadLoadsEffects) {
  TempWorkingDirectory directory;
  // Every line of an effect lights a whole block, so a finished step shows one whole line.
  const std::string a(18, '1');
  const std::string b = std::string(9, '1') + std::string(9, '0');
  const std::string c = std::string(9, '0') + std::string(9, '1');
  WriteFileBytes("effect.sdu", "\nA\n" + a + "\ndelay=1\n\nB\n" + b + "\n" + c + "\n\nC\n" + c + "\n\nRandom\n");
  EngineRig rig;
  CountingEffectMessage message;
  rig.state.EffectFileError = &message;
  rig.outputs.recording = false;
  ListEffects(rig.state, rig.store);
  ASSERT_EQ(rig.store.ItemCount(EffectCombo), 4);

  std::atomic<bool> stop{false};
  std::atomic<int> passes{0};
  std::thread engine([&] {
    while (!stop.load()) {
      rig.engine.Pass();
      passes.fetch_add(1);
    }
  });
  const char* names[] = {"A", "B", "C", "None"};
  for (int round = 0; round < 2000 || passes.load() < 2000; ++round) {
    LoadEffect(rig.state, rig.store, names[round % 4]);
    rig.store.SetState(EffectSpeedBar, round % 3);
    if (round % 50 == 0) ListEffects(rig.state, rig.store);
    // Now and then the engine chooses at random for a while.
    rig.store.SelectNumber(EffectCombo, round / 100 % 2 == 0 ? 0 : 3);
    if (round % 10 == 0) rig.engine.WaitForPassEnd();
  }
  stop = true;
  engine.join();

  EXPECT_EQ(message.shown.load(), 0);
  EXPECT_EQ(rig.store.ItemCount(EffectCombo), 4);
  std::string lit;
  for (int ch = 1; ch <= kChannelCount; ++ch) lit += rig.state.ChannelOn[ch].load() ? '1' : '0';
  EXPECT_TRUE((std::set<std::string>{a, b, c, std::string(18, '0')}).contains(lit)) << lit;
}

}  // namespace
}  // namespace glimmora
