// The engine's passes and the main thread's all-off calls, level clears and threshold and
// language writes running at once. Meant to be run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/control_ids.h"
#include "core/indicators.h"
#include "devices/usb_port_bytes.h"
#include "engine/channel_state.h"

namespace glimmora {
namespace {

// Both threads are bounded by this count, because the main thread keeps looping only until the
// engine has finished its passes.
constexpr int kPasses = 2000;

// A picture some whole redraw sequence could have left: uniform rows, the lamp in one colour,
// the bar rising from the bottom without gaps.
void ExpectWhole(const Picture& picture, const ProcessState& state, int channel) {
  // The picture is 8 columns by 80 rows, and the indexing below relies on that layout: pixel (row
  // r, column x) is at r * 8 + x.
  ASSERT_EQ(picture.pixels.size(), 640u);
  for (int r = 0; r < 80; ++r) {
    for (int x = 1; x < 8; ++x) ASSERT_EQ(picture.pixels[r * 8 + x], picture.pixels[r * 8]) << "row " << r;
  }
  // The lamp covers rows 5 to 14, and its colour is taken from column 0 of row 5.
  const std::uint32_t lamp = picture.pixels[5 * 8];
  for (int r = 5; r <= 14; ++r) ASSERT_EQ(picture.pixels[r * 8], lamp) << "channel " << channel << " row " << r;
  bool inBar = false;
  for (int r = 20; r < 80; ++r) {
    // Rows with (80 - r) % 3 == 0 are left out of the bar check. For example, r = 77 is skipped,
    // while rows 78 and 79 are checked.
    if ((80 - r) % 3 == 0) continue;
    const bool bar = picture.pixels[r * 8] == PixelOf(state.SpectrColor);
    ASSERT_TRUE(bar || picture.pixels[r * 8] == PixelOf(state.BkSpectrColor)) << "row " << r;
    // Scanning downward, once a bar row has been seen, every later row must also be bar. This
    // means the lit part must reach the bottom without a background row inside it.
    ASSERT_TRUE(bar || !inBar) << "channel " << channel << ": gap in the bar at row " << r;
    inBar = inBar || bar;
  }
}

TEST(ChannelThreads, EnginePassesWhileTheMainThreadSwitchesOffClearsAndWrites) {
  ProcessState state;
  ControlStore store;
  Indicators indicators(state, store);
  ChannelState channels(state, store, indicators);
  std::vector<std::string> itemTexts;
  // This builds kChannelCount + 1 texts, "0" to kChannelCount, so selecting item number pin on
  // each pin list below stays in range.
  for (int item = 0; item <= kChannelCount; ++item) itemTexts.push_back(std::to_string(item));
  for (int pin = 1; pin <= kChannelCount; ++pin) {
    for (const std::string& text : itemTexts) store.AddItem(PinComboId(pin), text);
    store.SetState(PinComboId(pin), pin);
  }
  // Changes from the setup are taken before the notifier is installed, so the counter only sees
  // changes made while both threads run.
  store.TakeChanges();
  std::atomic<int> changes{0};
  store.SetChangeNotifier([&changes] { changes.fetch_add(1, std::memory_order_relaxed); });

  std::atomic<bool> done{false};
  std::atomic<int> missingSelections{0};
  std::thread engine([&] {
    for (int pass = 0; pass < kPasses; ++pass) {
      channels.BeginPass();
      for (int k = 1; k <= kChannelCount; ++k) {
        // The main thread writes (round + k) % 40 to these bars at the same time. So a threshold
        // can be 0 to 39, and any value above 30 switches the channel on.
        const int threshold = store.State(ThresholdBarId(k));
        state.BandLevels[k - 1].store(static_cast<float>((pass + k) % 35), std::memory_order_relaxed);
        // The unit lock is held across SetChannel and DrawBandBar for one channel, and it is
        // released at the end of each inner iteration.
        auto unit = indicators.LockUnit();
        channels.SetChannel(k, (pass + k) % 3 == 0 || threshold > 30 ? 1 : 0);
        indicators.DrawBandBar(k - 1);
      }
      for (int pin = 1; pin <= kChannelCount; ++pin) {
        // The main thread keeps replacing the texts of these lists. Any pass that reads a
        // selection other than the pin number it was set to is counted as a failure.
        if (store.State(PinComboId(pin)) != pin) missingSelections.fetch_add(1);
      }
      const UsbPortBytes bytes = UsbPortBytesOf(channels.Lamps().on, PinSelectionOf(store));
      // Both bytes must stay at or above these bounds on every pass, even while the main thread
      // switches all channels off.
      EXPECT_GE(bytes.b, 64);
      EXPECT_GE(bytes.d, 128);
    }
    done = true;
  });
  int round = 0;
  while (!done) {
    // Channel 0 with value 0 is the all-off call that runs against the engine's per-channel
    // SetChannel calls.
    channels.SetChannel(0, 0);
    indicators.ClearBandLevels();
    for (int k = 1; k <= kChannelCount; ++k) store.SetState(ThresholdBarId(k), (round + k) % 40);
    for (int pin = 1; pin <= kChannelCount; ++pin) store.ReplaceItemTexts(PinComboId(pin), itemTexts);
    ++round;
  }
  engine.join();

  EXPECT_EQ(missingSelections.load(), 0) << "a pin list was seen without its selection";
  EXPECT_GT(changes.load(), 0);
  Picture picture;
  // After the join, the last picture drawn for each band must still be one that a complete redraw
  // could have produced.
  for (int k = 1; k <= kChannelCount; ++k) {
    store.CopyPicture(BandImageId(k), picture);
    ExpectWhole(picture, state, k);
  }
}

}  // namespace
}  // namespace glimmora
