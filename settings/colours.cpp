/*
 * Loads the channel and spectrum colours from the colours preference file into ProcessState, and
 * saves one channel colour back. Without the file every colour gets a built-in default; with it,
 * each missing key falls back to its own default.
 */
#include "settings/colours.h"

#include <cstdint>

#include "core/process_state.h"
#include "settings/preference_store.h"
#include "settings/setting_keys.h"

namespace glimmora {
namespace {

constexpr std::uint32_t kRed = Rgb(255, 0, 0);
constexpr std::uint32_t kGrey = Rgb(187, 187, 187);

void ReadColour(const PreferenceFile& file, std::atomic<std::uint32_t>& colour, std::string_view key,
                std::uint32_t defaultColour) {
  // The value is read as a signed 32-bit integer and stored back as unsigned, so the same 32 bits
  // go both ways.
  colour = static_cast<std::uint32_t>(file.ReadInteger(key, static_cast<std::int32_t>(defaultColour)));
}

}  // namespace

void LoadColours(ProcessState& state) {
  PreferenceFile file(kColoursFile);
  if (!file.Opened()) {
    state.ChannelColours[0] = kGrey;
    for (int k = 1; k < kSlots; ++k) state.ChannelColours[k] = kRed;
    state.SpectrColor = Rgb(0, 255, 0);
    state.BkSpectrColor = Rgb(107, 107, 107);
    state.BrLedColor = Rgb(207, 207, 207);
    state.GdSpectrColor = Rgb(207, 207, 207);
    return;
  }
  // With the file present, slot 0 falls back to red like the other slots, not to the grey used
  // when the file is missing.
  for (int k = 0; k < kSlots; ++k) ReadColour(file, state.ChannelColours[k], NumberedKey("", k), kRed);
  ReadColour(file, state.SpectrColor, "SpectrColor", Rgb(0, 255, 0));
  ReadColour(file, state.BkSpectrColor, "BkSpectrColor", Rgb(107, 107, 107));
  ReadColour(file, state.BrLedColor, "BrLedColor", Rgb(207, 207, 207));
  ReadColour(file, state.GdSpectrColor, "GdSpectrColor", Rgb(207, 207, 207));
}

void SaveChannelColour(ProcessState& state, int channel, int colour) {
  // A colour of -1, channel 0 or a channel at or past kSlots writes nothing; ProcessState changes
  // only after the file has been opened and written.
  if (colour == -1 || channel < 1 || channel >= kSlots) return;
  PreferenceFile file(kColoursFile);
  if (!file.Opened()) return;
  file.WriteInteger(NumberedKey("", channel), colour);
  file.Close();
  state.ChannelColours[channel] = static_cast<std::uint32_t>(colour);
}

}  // namespace glimmora
