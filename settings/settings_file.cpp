/*
 * Reads and writes setting.dat's top-section keys: start-up values into ProcessState, thresholds,
 * switches and pin channels straight into the controls, and the same values back out. Each
 * function opens its own PreferenceFile. The write functions rely on its destructor to write the
 * file back when they return, so all keys written in one call land in a single replacement of the
 * file.
 */
#include "settings/settings_file.h"

#include <mutex>

#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/process_state.h"
#include "core/sound_sources.h"
#include "settings/preference_store.h"
#include "settings/setting_keys.h"

namespace glimmora {
namespace {

// SaveWindowPosition ignores a position with this left edge, so a minimised window keeps the last
// position saved.
constexpr int kMinimisedLeft = -32000;
constexpr int kChannelsPerPin = 18;
constexpr std::string_view kSoundSourceKey = "SoundSource";

}  // namespace

void ReadStartupSettings(ProcessState& state) {
  PreferenceFile file(kSettingsFile);
  if (!file.Opened()) return;
  state.XForm = ReadNumber(file, "X_form");
  state.YForm = ReadNumber(file, "Y_form");
  state.UsbProductId = ReadNumber(file, "PID");
  state.UsbVendorId = ReadNumber(file, "VID");
  std::string preset = file.ReadText("Preset", "");
  std::string language = file.ReadText("Language", "");
  // The file is closed before namesMutex is taken, so the lock is never held during file work.
  file.Close();
  std::lock_guard lock(state.namesMutex);
  state.PresetName = std::move(preset);
  state.LanguageName = std::move(language);
}

void ReadSwitchesAndPins(ControlStore& store) {
  PreferenceFile file(kSettingsFile);
  if (!file.Opened()) return;
  for (int k = 1; k <= kChannelCount; ++k) store.SetState(ThresholdBarId(k), ReadNumber(file, NumberedKey("fr", k)));
  store.SetState(KeyboardToggle, ReadNumber(file, "KEY_LED"));
  store.SetState(LptToggle, ReadNumber(file, "LPT_LED"));
  for (int pin = 1; pin <= kChannelCount; ++pin) {
    const int channel = ReadNumber(file, NumberedKey("OUT", pin));
    // Example: OUT4=18 selects item 18, and OUT4=19 or a negative value leaves no selection. A
    // missing key reads as 0 and selects item 0.
    store.SetState(PinComboId(pin), channel >= 0 && channel <= kChannelsPerPin ? channel : -1);
  }
  store.SetState(InvertToggle, ReadNumber(file, "Invert"));
}

void WritePinMapping(PreferenceFile& file, const ControlStore& store) {
  for (int pin = 1; pin <= kChannelCount; ++pin) {
    const int channel = store.State(PinComboId(pin));
    WriteNumber(file, NumberedKey("OUT", pin), channel < 0 ? 0 : channel);
  }
}

void SaveSettings(ProcessState&, const ControlStore& store, const WindowPosition* position) {
  PreferenceFile file(kSettingsFile);
  WritePinMapping(file, store);
  WriteNumber(file, "KEY_LED", store.State(KeyboardToggle));
  WriteNumber(file, "LPT_LED", store.State(LptToggle));
  if (position) {
    WriteNumber(file, "X_form", position->x);
    WriteNumber(file, "Y_form", position->y);
  }
  file.WriteText("Preset", store.Text(PresetCombo));
  file.WriteText("Language", store.Text(LanguageCombo));
  WriteNumber(file, "Invert", store.State(InvertToggle));
}

void SaveWindowPosition(int x, int y) {
  if (x == kMinimisedLeft) return;
  PreferenceFile file(kSettingsFile);
  WriteNumber(file, "X_form", x);
  WriteNumber(file, "Y_form", y);
}

std::string ReadSoundSource() {
  // The unnamed file object is destroyed at the end of this statement. Nothing was written to it,
  // so nothing is written back.
  const std::string source = PreferenceFile(kSettingsFile).ReadText(kSoundSourceKey, "");
  return source.empty() ? std::string(kPlayedSound) : source;
}

void SaveSoundSource(std::string_view source) {
  PreferenceFile file(kSettingsFile);
  file.WriteText(kSoundSourceKey, source);
}

}  // namespace glimmora
