// The light-music modes, one row each: the language key of the mode's item in ModeCombo (its
// built-in text comes from core/language_keys.h), how a sounding pass scales the band
// levels, and how the mode treats the stored thresholds (fr1..fr18 of setting.dat). The mode
// number is the row's index; the item count of ModeCombo, the hotkey's wrap and the texts
// all come from this table.
//
// The mode in force is ModeCombo's selection in the control store (ControlStore::SelectNumber),
// which the window mirrors. It stays a signed 8-bit number, since a preset may name any: a
// number without a row decides nothing, as None does.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>

#include "core/language_keys.h"

namespace glimmora {

enum class LightMode : std::int8_t { None, Manual, Auto, Random, LevelBar, LevelGroup };

// The band levels of a sounding pass, each already multiplied by the gain.
enum class BandScaling {
  GainOnly,
  SquareRootTimesLevel,  // sqrt(level) x LevelBar
  TimesLevel,            // level x LevelBar x 2.2
};

struct LightModeRow {
  LightMode mode;
  const char* textKey;
  const char* builtInText;  // UTF-8, from the language keys' table
  BandScaling scaling;
  // The thresholds are the user's, loaded from and saved to setting.dat; every other mode
  // zeroes them when chosen and when sound stops.
  bool storedThresholds;
  // The thresholds are zeroed at start-up when the program starts in this mode.
  bool zeroedAtStart;
  // The mode's step sends 0 or 255 for every channel, DMX 1..9 included, as the window's
  // lamps show them; band levels never go to DMX in it.
  bool meterOnDmx;
};

inline constexpr LightModeRow kLightModes[] = {
    {LightMode::None, kTextModeNone, BuiltInTextUtf8(kTextModeNone), BandScaling::GainOnly, false, true, false},
    {LightMode::Manual, kTextModeManual, BuiltInTextUtf8(kTextModeManual), BandScaling::SquareRootTimesLevel, true,
     false, false},
    {LightMode::Auto, kTextModeAuto, BuiltInTextUtf8(kTextModeAuto), BandScaling::TimesLevel, false, true, false},
    {LightMode::Random, kTextModeRandom, BuiltInTextUtf8(kTextModeRandom), BandScaling::GainOnly, false, true, false},
    {LightMode::LevelBar, kTextModeLevel1, BuiltInTextUtf8(kTextModeLevel1), BandScaling::GainOnly, false, false, true},
    {LightMode::LevelGroup, kTextModeLevel2, BuiltInTextUtf8(kTextModeLevel2), BandScaling::GainOnly, false, false,
     true},
};

inline constexpr int kLightModeCount = static_cast<int>(std::size(kLightModes));

constexpr bool RowsInModeOrder() {
  for (int i = 0; i < kLightModeCount; ++i) {
    if (static_cast<int>(kLightModes[i].mode) != i) return false;
  }
  return true;
}
static_assert(RowsInModeOrder(), "a light mode's number is its row");

// The row of a mode number, or none for a number without a row.
constexpr const LightModeRow* FindLightMode(int number) {
  return number >= 0 && number < kLightModeCount ? &kLightModes[number] : nullptr;
}

constexpr std::optional<LightMode> KnownLightMode(int number) {
  const LightModeRow* row = FindLightMode(number);
  return row != nullptr ? std::optional<LightMode>(row->mode) : std::nullopt;
}

constexpr bool MeterOnDmx(int number) {
  const LightModeRow* row = FindLightMode(number);
  return row != nullptr && row->meterOnDmx;
}

constexpr bool UsesStoredThresholds(int number) {
  const LightModeRow* row = FindLightMode(number);
  return row != nullptr && row->storedThresholds;
}

}  // namespace glimmora
