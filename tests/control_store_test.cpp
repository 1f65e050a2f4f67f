/*
 * Tests the store of control values: positions are clamped to each control's range, and list
 * selections follow their items. A selection becomes -1 when out of range or when its item is
 * renamed or refilled. The mode and effect lists keep their number through item changes, while the
 * preset list does not. Changes collect until TakeChanges and raise one notifier call per batch.
 * The last test writes from two threads at once.
 */
#include "core/control_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <thread>

#include "core/control_ids.h"

namespace glimmora {
namespace {

TEST(ControlStore, ClampsPositionsToEachControlsRange) {
  struct Case {
    int id;
    int set;
    int expected;
  };
  // The ranges follow from these cases: threshold bars 0 to 39, AruBar 1 to 60, BrightBar up to
  // 15, StepBar up to 255, LevelBar up to 60 and EffectSpeedBar up to 5. Any nonzero toggle value
  // is stored as 1.
  const Case cases[] = {
      {ThresholdBarId(1), 40, 39}, {ThresholdBarId(18), -5, 0}, {AruBar, 0, 1},          {AruBar, 61, 60},
      {BrightBar, 16, 15},         {StepBar, 300, 255},         {LevelBar, 61, 60},      {EffectSpeedBar, 9, 5},
      {InvertToggle, 7, 1},        {InvertToggle, 0, 0},        {ThresholdBar1, 20, 20},
  };
  ControlStore store;
  for (const Case& c : cases) {
    store.SetState(c.id, c.set);
    EXPECT_EQ(store.State(c.id), c.expected) << "control " << c.id << " set to " << c.set;
  }
}

TEST(ControlStore, ListsHaveItemsAndSelection) {
  ControlStore store;
  // An empty list has no selection (-1) and an empty text.
  EXPECT_EQ(store.State(PresetCombo), -1);
  EXPECT_EQ(store.Text(PresetCombo), "");
  store.AddItem(PresetCombo, "Party");
  store.AddItem(PresetCombo, "Calm");
  store.SetState(PresetCombo, 1);
  EXPECT_EQ(store.Text(PresetCombo), "Calm");
  // Index 2 is past the two items, so the selection becomes -1 instead of being clamped.
  store.SetState(PresetCombo, 2);
  EXPECT_EQ(store.State(PresetCombo), -1);

  store.SetState(PresetCombo, 1);
  store.SetItemText(PresetCombo, 0, "Dance");  // another item: selection stays
  EXPECT_EQ(store.State(PresetCombo), 1);
  store.SetItemText(PresetCombo, 1, "Quiet");  // the selected item: selection dropped
  EXPECT_EQ(store.State(PresetCombo), -1);
  EXPECT_EQ(store.ItemText(PresetCombo, 1), "Quiet");

  store.SetState(PresetCombo, 0);
  const std::string texts[] = {"One", "Two"};
  // Replacing the texts keeps selection 0, which now reads "One".
  store.ReplaceItemTexts(PresetCombo, texts);
  EXPECT_EQ(store.Text(PresetCombo), "One");
}

// The light mode and the effect item are numbers of their own: a refill, a clearing or a new
// text of their list keeps them, where another list loses its selection.
TEST(ControlStore, TheModeAndTheEffectItemOutliveChangesOfTheirItems) {
  const std::string_view two[] = {"A", "B"};
  const struct {
    const char* change;
    std::function<void(ControlStore&, int)> apply;
  } changes[] = {
      {"refilled", [&two](ControlStore& s, int id) { s.ReplaceItems(id, two); }},
      {"cleared", [](ControlStore& s, int id) { s.ClearItems(id); }},
      {"selected item renamed", [](ControlStore& s, int id) { s.SetItemText(id, 1, "b"); }},
  };
  for (const auto& c : changes) {
    for (int id : {ModeCombo, EffectCombo, PresetCombo}) {
      ControlStore store;
      for (const char* item : {"x", "y", "z"}) store.AddItem(id, item);
      store.SetState(id, 1);
      c.apply(store, id);
      EXPECT_EQ(store.State(id), id == PresetCombo ? -1 : 1) << c.change << ", list " << id;
    }
  }
}

TEST(ControlStore, CreationStatesComeFromTheTable) {
  ControlStore store;
  EXPECT_EQ(store.State(ThresholdBar1), 15);
  EXPECT_EQ(store.State(LevelBar), 35);
  EXPECT_EQ(store.State(StepBar), 40);
  EXPECT_EQ(store.Text(UsbStatusLabel), "USBOFF");
  EXPECT_EQ(store.TextColour(UsbStatusLabel), 255u);
  EXPECT_EQ(store.State(EffectCombo), 0) << "the first effect item until a preset names another";
}

TEST(ControlStore, ChangesAreCoalescedIntoOneNotification) {
  ControlStore store;
  int notifications = 0;
  store.SetChangeNotifier([&] { ++notifications; });
  for (int k = 1; k <= 18; ++k) store.SetState(ThresholdBarId(k), 3);
  // This write records no change because the stored value is already 3. The 18 earlier writes
  // raise a single notification until TakeChanges.
  store.SetState(ThresholdBar1, 3);  // unchanged: no change recorded
  EXPECT_EQ(notifications, 1);
  const std::vector<int> changed = store.TakeChanges();
  EXPECT_EQ(changed.size(), 18u);
  // After TakeChanges, the next change notifies again, so the count becomes 2.
  store.SetState(LevelBar, 1);
  EXPECT_EQ(notifications, 2);

  // A picture drawn again with the same pixels is no change; other pixels are.
  store.TakeChanges();
  const std::vector<std::uint32_t> lit(4, 0xFF0000), dark(4, 0);
  store.SetPicture(BandImageId(1), lit, 2, 2);
  store.TakeChanges();
  store.SetPicture(BandImageId(1), lit, 2, 2);
  EXPECT_TRUE(store.TakeChanges().empty());
  // Counting the notifications: the first lit picture makes 3, the identical redraw adds none, and
  // the 4 by 1 picture makes 4. The dark redraw joins that batch, leaving one changed id.
  store.SetPicture(BandImageId(1), lit, 4, 1);
  store.SetPicture(BandImageId(1), dark, 4, 1);
  EXPECT_EQ(store.TakeChanges(), std::vector<int>{BandImageId(1)});
  EXPECT_EQ(notifications, 4);
}

TEST(ControlStore, IsSafeUnderConcurrentUse) {
  ControlStore store;
  for (int i = 0; i < 19; ++i) store.AddItem(PinCombo1, std::to_string(i));
  std::thread engine([&] {
    for (int i = 0; i < 20000; ++i) {
      // Values up to 49 are written, so the check at the end only holds if every write is clamped
      // to 39.
      store.SetState(ThresholdBarId(1 + i % 18), i % 50);
      (void)store.Text(PinCombo1);
      (void)store.State(LevelBar);
    }
  });
  for (int i = 0; i < 20000; ++i) {
    store.SetState(PinCombo1, i % 19);
    store.SetItemText(PinCombo1, i % 19, "x");
    (void)store.TakeChanges();
  }
  engine.join();
  for (int k = 1; k <= 18; ++k) EXPECT_LE(store.State(ThresholdBarId(k)), 39);
}

}  // namespace
}  // namespace glimmora
