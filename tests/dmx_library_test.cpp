// The DMX library end to end against a real olad of the test's own (unprivileged, only the
// Dummy plugin, in a private network namespace with only loopback): the engine's levels arrive
// as 20 per unit capped at 255, calls go on harmlessly while olad is away or stalled, values
// arrive again after it restarts or resumes, and the shutdown zeros reach channels 1..19,
// also when the library is unloaded right after them, as the program's end does.
#include "devices/dmx_library.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "devices/dmx_output.h"
#include "engine/output_frame.h"
#include "tests/support/ola_daemon.h"

namespace glimmora {
namespace {

using Slots = std::vector<std::uint8_t>;

// Polls olad until the first slots equal `expected` (up to about 5 s); the last reading.
Slots AwaitSlots(const Slots& expected) {
  Slots seen;
  for (int attempt = 0; attempt < 100; ++attempt) {
    seen = OlaDaemon::FetchDmx(1, static_cast<int>(expected.size()));
    if (seen == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return seen;
}

class DmxLibraryTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { privateNetwork = geteuid() == 0 && OlaDaemon::EnterPrivateNetwork(); }

  void SetUp() override {
    if (!privateNetwork) GTEST_SKIP() << "needs root for a private network namespace";
    ASSERT_TRUE(dmx.Load()) << dmx.FileName();
  }

  static inline bool privateNetwork = false;
  DmxLibrary dmx{GLIMMORA_RUN_DIR "/"};
};

TEST_F(DmxLibraryTest, ValuesReachOladAndSurviveItsAbsence) {
  EXPECT_TRUE(dmx.NeverWaits()) << "its calls only store values: the engine makes them itself";
  OlaDaemon olad;
  ASSERT_TRUE(olad.Start());

  const int values[] = {0, 1, 12, 13, 255};
  for (int channel = 1; channel <= 5; ++channel) dmx.ChannelSet(channel, DmxValueOf(values[channel - 1]));
  dmx.ChannelSet(0, DmxValueOf(5));    // ignored
  dmx.ChannelSet(513, DmxValueOf(5));  // ignored
  EXPECT_EQ(AwaitSlots({0, 20, 240, 255, 255}), (Slots{0, 20, 240, 255, 255}));

  olad.Stop();
  for (int i = 0; i < 200; ++i) dmx.ChannelSet(1 + i % 18, DmxValueOf(i % 14));
  dmx.ChannelSet(1, DmxValueOf(3));
  dmx.ChannelSet(2, DmxValueOf(4));

  ASSERT_TRUE(olad.Start());
  EXPECT_EQ(AwaitSlots({60, 80}), (Slots{60, 80}));
}

TEST_F(DmxLibraryTest, StalledOladHoldsUpNeitherCallsNorUnloading) {
  OlaDaemon olad;
  ASSERT_TRUE(olad.Start());
  dmx.ChannelSet(1, 1);
  ASSERT_EQ(AwaitSlots({1}), (Slots{1}));

  kill(olad.Pid(), SIGSTOP);  // olad stops reading; its socket buffers fill up
  for (int i = 0; i < 2000; ++i) {
    for (int channel = 1; channel <= 18; ++channel) dmx.ChannelSet(channel, DmxValueOf((i + channel) % 13));
    if (i % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  kill(olad.Pid(), SIGCONT);
  dmx.ChannelSet(1, 77);
  EXPECT_EQ(AwaitSlots({77}), (Slots{77}));
  dmx.Unload();
}

TEST_F(DmxLibraryTest, ShutdownZeroesChannelsOneToNineteen) {
  OlaDaemon olad;
  ASSERT_TRUE(olad.Start());
  const Slots lit(20, 255);
  for (int channel = 1; channel <= 20; ++channel) dmx.ChannelSet(channel, 255);
  ASSERT_EQ(AwaitSlots(lit), lit);

  DmxOutput(dmx).SwitchOff();
  Slots expected(19, 0);
  expected.push_back(255);
  EXPECT_EQ(AwaitSlots(expected), expected);
}

TEST_F(DmxLibraryTest, ZerosSentJustBeforeUnloadingStillArrive) {
  OlaDaemon olad;
  ASSERT_TRUE(olad.Start());
  const Slots lit(19, 255);
  for (int channel = 1; channel <= 19; ++channel) dmx.ChannelSet(channel, 255);
  ASSERT_EQ(AwaitSlots(lit), lit);

  for (int channel = 1; channel <= 19; ++channel) dmx.ChannelSet(channel, 0);
  dmx.Unload();
  const Slots dark(19, 0);
  EXPECT_EQ(AwaitSlots(dark), dark);
}

}  // namespace
}  // namespace glimmora
