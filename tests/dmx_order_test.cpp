// The DMX values one engine pass hands on, in their order, for every light mode in the three
// kinds of pass: sounding, silent while the hold after sound runs, and silent with the effect
// playing (a one-line effect at speed 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/control_ids.h"
#include "core/light_modes.h"
#include "engine/effects.h"
#include "sound/band_analysis.h"
#include "tests/doubles/engine_rig.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

using Lines = std::vector<std::string>;

enum class PassKind { Sounding, Holding, Silent };

// The DMX lines of one pass of `kind` in `mode`, after the passes that lead to it: two
// sounding passes (the second with LevelBar in force), then, for the silent kinds, the first
// silent pass, or the twentieth, which plays the effect.
Lines DmxOfPass(int mode, PassKind kind) {
  TempWorkingDirectory folder;
  WriteFileBytes("effect.sdu", "Dots\n101000000000000001\n");
  EngineRig rig;
  LoadEffect(rig.state, rig.store, "Dots");
  rig.store.SelectNumber(ModeCombo, static_cast<std::int8_t>(mode));
  rig.store.SetState(LevelBar, 10);
  float bands[kBandCount] = {};
  bands[0] = 0.3f;  // not part of the total
  bands[2] = 0.5f;  // total 0.5: gain 3
  bands[10] = 0.2f;
  rig.SetBandBins(bands);
  rig.capture.level = 1900;
  rig.engine.Pass();
  const int passesBefore = kind == PassKind::Sounding ? 0 : kind == PassKind::Holding ? 1 : 20;
  if (kind == PassKind::Sounding) {
    rig.outputs.calls.clear();
    rig.engine.Pass();
  } else {
    rig.engine.Pass();
    rig.SetTotal(0.0f);
    rig.capture.level = 0;
    for (int pass = 1; pass < passesBefore; ++pass) rig.engine.Pass();
    rig.outputs.calls.clear();
    rig.engine.Pass();
  }
  Lines dmx;
  for (const std::string& call : rig.outputs.calls) {
    if (call.starts_with("dmx ")) dmx.push_back(call.substr(4));
  }
  return dmx;
}

// "c v" for channels first..last: v1 where `lit` holds the channel, v0 elsewhere.
std::string ChannelValues(int first, int last, std::initializer_list<int> lit, int on = 255, int off = 0) {
  std::string text;
  for (int c = first; c <= last; ++c) {
    const bool isLit = std::find(lit.begin(), lit.end(), c) != lit.end();
    text += (text.empty() ? "" : ", ") + std::to_string(c) + " " + std::to_string(isLit ? on : off);
  }
  return text;
}

std::string Joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : ", ") + line;
  return text;
}

TEST(DmxOrder, EachModeAndKindOfPassSendsItsValuesInOrder) {
  // The effect line 101000000000000001, channel by channel.
  const std::string effect = ChannelValues(1, 18, {1, 3, 18});
  const struct {
    int mode;
    std::string sounding, holding, silent;
  } cases[] = {
      // Mode 0 plays the effect in every pass and sends no band values.
      {0, effect, effect, effect},
      // Band values of channels 1..9 when they change, falling to 0 once while the hold runs.
      {1, "1 180, 3 240", "1 0, 3 0", effect},
      {2, "1 255, 3 255", "1 0, 3 0", effect},
      {3, "1 255, 2 240, 3 255, 4 255, 5 160, 6 255, 7 255, 8 180, 9 20", ChannelValues(1, 9, {}), effect},
      // The level meters: 255 or 0 for each of the 18 channels; the hold leaves DMX as the meter
      // left it (the band levels never reach DMX in these modes).
      {4, ChannelValues(1, 18, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}), "", effect},
      {5, ChannelValues(1, 18, {16, 17, 18}), "", effect},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    EXPECT_EQ(Joined(DmxOfPass(c.mode, PassKind::Sounding)), c.sounding);
    EXPECT_EQ(Joined(DmxOfPass(c.mode, PassKind::Holding)), c.holding);
    EXPECT_EQ(Joined(DmxOfPass(c.mode, PassKind::Silent)), c.silent);
  }
}

// Running lights light channels 1 and 3 (255); sound comes back in mode 1 with LevelBar at 0, so
// the band values are 0 again, as before the effect: they must still reach DMX channels 1..9.
TEST(DmxOrder, ABandValueEqualToTheLastOneSentStillReplacesAnEffectsValue) {
  TempWorkingDirectory folder;
  WriteFileBytes("effect.sdu", "Dots\n101000000000000001\n");
  EngineRig rig;
  LoadEffect(rig.state, rig.store, "Dots");
  rig.store.SelectNumber(ModeCombo, 1);
  rig.store.SetState(LevelBar, 0);
  rig.SetTotal(1.0f);
  rig.engine.Pass();
  for (int pass = 0; pass < 20; ++pass) {
    rig.SetTotal(0.0f);
    rig.engine.Pass();
  }
  ASSERT_EQ(rig.state.ChannelOn[1].load(), 1) << "the effect lit channel 1";
  rig.outputs.calls.clear();
  float bands[kBandCount] = {};
  bands[0] = 0.3f;
  bands[2] = 0.5f;
  rig.SetBandBins(bands);
  rig.engine.Pass();
  Lines dmx;
  for (const std::string& call : rig.outputs.calls) {
    if (call.starts_with("dmx ")) dmx.push_back(call.substr(4));
  }
  EXPECT_EQ(Joined(dmx), ChannelValues(1, 9, {}));
}

// In the level-meter modes the meter alone drives DMX channels 1..9, as the window's lamps
// show it: one value per channel in a sounding pass, none from the band levels, and the hold
// after sound leaves them as the meter left them.
TEST(DmxOrder, TheLevelMetersAloneDriveChannelsOneToNine) {
  for (int mode : {4, 5}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    EngineRig rig;
    rig.store.SelectNumber(ModeCombo, static_cast<std::int8_t>(mode));
    float bands[kBandCount] = {};
    bands[0] = 0.3f;
    bands[2] = 0.5f;
    rig.SetBandBins(bands);
    rig.capture.level = 1900;
    rig.engine.Pass();
    Lines dmx;
    for (const std::string& call : rig.outputs.calls) {
      if (call.starts_with("dmx ")) dmx.push_back(call.substr(4));
    }
    EXPECT_EQ(Joined(dmx), mode == 4
                               ? ChannelValues(1, 18, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})
                               : ChannelValues(1, 18, {16, 17, 18}));
  }
}

}  // namespace
}  // namespace glimmora
