// The tempo the tray icon's tooltip shows: whole beats per minute, only while confident.
#include "app/tempo_tooltip.h"

#include <gtest/gtest.h>

namespace glimmora {
namespace {

TEST(TempoTooltip, ConfidentTempoInWholeBeatsPerMinute) {
  const struct {
    BeatTempo tempo;
    const char* text;
  } cases[] = {
      {{128.0f, true}, "128 BPM"}, {{127.6f, true}, "128 BPM"}, {{128.4f, true}, "128 BPM"},
      {{128.0f, false}, ""},       {{0.0f, true}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TempoText(c.tempo), c.text) << c.tempo.bpm << " " << c.tempo.confident;
}

}  // namespace
}  // namespace glimmora
