// The DMX library's writer against a recording transport instead of olad: frames carry the
// newest values and are merged rather than queued, nothing is lost while the daemon is away
// (the whole current frame goes out once it answers), and a stop sends what is still pending.
#include "device_libraries/dmx/dmx_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace glimmora::dmx {
namespace {

using Frame = std::vector<std::uint8_t>;

// Records every frame sent; connecting fails while `reachable` is false. The frames are read
// once the writer has stopped.
class RecordingTransport : public DmxTransport {
 public:
  explicit RecordingTransport(std::vector<Frame>& frames, std::atomic<bool>& reachable)
      : frames_(frames), reachable_(reachable) {}
  bool Connect() override {
    connected_ = reachable_.load();
    return connected_;
  }
  bool Connected() const override { return connected_; }
  bool Send(unsigned universe, const std::uint8_t* slots, int length) override {
    EXPECT_EQ(universe, kUniverse);
    frames_.emplace_back(slots, slots + length);
    return true;
  }
  void Disconnect() override { connected_ = false; }

 private:
  std::vector<Frame>& frames_;
  std::atomic<bool>& reachable_;
  bool connected_ = false;
};

struct DmxWriterTest : testing::Test {
  std::vector<Frame> frames;
  std::atomic<bool> reachable{true};
  DmxWriter writer{std::make_unique<RecordingTransport>(frames, reachable)};
};

TEST_F(DmxWriterTest, FramesAreMergedAndEachCarriesTheNewestValues) {
  constexpr int kRounds = 2000;
  for (int round = 1; round <= kRounds; ++round) {
    for (int channel = 1; channel <= 18; ++channel) writer.Set(channel, round * channel / 8 % 256);
    writer.Set(19, round / 8);  // grows with the rounds: a frame never goes back to older values
  }
  writer.Set(0, 9);    // ignored
  writer.Set(513, 9);  // ignored
  writer.Set(20, 300);
  writer.Set(21, -4);
  writer.Stop();

  ASSERT_FALSE(frames.empty());
  EXPECT_LT(frames.size(), static_cast<std::size_t>(kRounds) / 8) << "values are merged into frames, not queued";
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_GE(frames[i][18], frames[i - 1][18]) << "frame " << i;
  const Frame& last = frames.back();
  ASSERT_EQ(last.size(), static_cast<std::size_t>(kSlotCount));
  for (int channel = 1; channel <= 18; ++channel) EXPECT_EQ(last[channel - 1], kRounds * channel / 8 % 256);
  EXPECT_EQ(last[18], kRounds / 8);
  EXPECT_EQ(last[19], 255) << "clamped";
  EXPECT_EQ(last[20], 0) << "clamped";
  EXPECT_EQ(last[511], 0);
}

TEST_F(DmxWriterTest, ValuesSetWhileTheDaemonIsAwayGoOutWholeOnceItAnswers) {
  reachable = false;
  writer.Set(1, 10);
  writer.Set(2, 20);
  // The writer tries once, then waits out its reconnection period before the next attempt.
  std::this_thread::sleep_for(kFramePeriod * 4);
  EXPECT_TRUE(frames.empty());
  writer.Set(3, 30);
  reachable = true;
  writer.Stop();
  ASSERT_EQ(frames.size(), 1u) << "one frame, once connected";
  EXPECT_EQ(Frame(frames[0].begin(), frames[0].begin() + 4), (Frame{10, 20, 30, 0}));
}

TEST_F(DmxWriterTest, AStopSendsThePendingValuesAsTheLastFrameAndLaterSetsOnlyStore) {
  writer.Set(5, 200);
  writer.Stop();
  writer.Set(5, 0);
  writer.Stop();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back()[4], 200);
}

}  // namespace
}  // namespace glimmora::dmx
