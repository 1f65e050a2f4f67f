#include "settings/language.h"

#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/control_table.h"
#include "core/light_modes.h"
#include "settings/preference_store.h"

namespace glimmora {
namespace {

// The lists whose selections ApplyLanguage notes and sets back, in that order.
std::vector<int> SelectionLists() {
  std::vector<int> lists = {ModeCombo, LanguageCombo, EffectCombo};
  for (int pin = 1; pin <= kChannelCount; ++pin) lists.push_back(PinComboId(pin));
  lists.push_back(PresetCombo);
  return lists;
}

// The key's text in the language file's group, or its built-in text.
std::string ReadLanguageText(const PreferenceFile& file, std::string_view key) {
  return file.ReadText(key, BuiltInText(key));
}

}  // namespace

std::string BuiltInText(std::string_view key) {
  const LanguageKey* row = FindLanguageKey(key);
  return row != nullptr ? Cp1251FromUtf8(row->builtIn) : std::string();
}

LanguageTexts::LanguageTexts() {
  for (const LanguageKey& entry : kLanguageKeys) {
    if (entry.place == TextPlace::Held) texts_.emplace(entry.key, Cp1251FromUtf8(entry.builtIn));
  }
}

std::string LanguageTexts::Text(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const auto it = texts_.find(key);
  return it == texts_.end() ? std::string() : it->second;
}

void LanguageTexts::SetText(std::string_view key, std::string text) {
  std::lock_guard lock(mutex_);
  const auto it = texts_.find(key);
  if (it != texts_.end()) it->second = std::move(text);
}

MissingLibraryText MissingLibraryMessage(const LanguageTexts& texts, std::string_view libraryFileName) {
  return {texts.Text(kTextFileMissing),
          texts.Text(kTextProgramNeeds) + "\r\n" + texts.Text(kTextRequiresFile) + " " + std::string(libraryFileName)};
}

void ApplyLanguage(ControlStore& store, LanguageTexts& texts, const std::string& fileName) {
  const std::vector<int> lists = SelectionLists();
  std::vector<int> selections;
  for (int list : lists) selections.push_back(store.State(list));

  PreferenceFile file(fileName);
  file.SelectGroup("MainWin");

  for (const LanguageKey& entry : kLanguageKeys) {
    if (entry.place == TextPlace::Held) texts.SetText(entry.key, ReadLanguageText(file, entry.key));
  }

  // Tooltips and button texts of the controls that carry a language key, and the items of
  // ModeCombo. ReplaceItemTexts keeps each list's selection while its items change, so the
  // engine never sees a pin list without its selection.
  for (const ControlRow& row : MainWindowControls()) {
    if (row.tooltipKey != nullptr) store.SetTooltip(row.id, ReadLanguageText(file, row.tooltipKey));
    if (row.textKey != nullptr) store.SetText(row.id, ReadLanguageText(file, row.textKey));
    if (row.id == ModeCombo) {
      std::vector<std::string> items;
      for (const LightModeRow& mode : kLightModes) items.push_back(ReadLanguageText(file, mode.textKey));
      store.ReplaceItemTexts(ModeCombo, items);
    }
  }
  for (int pin = 1; pin <= kChannelCount; ++pin) {
    const std::string none[1] = {ReadLanguageText(file, kTextModeNone)};
    store.ReplaceItemTexts(PinComboId(pin), none);
  }
  const std::string hertz = texts.Text(kTextHertz);
  for (int k = 1; k <= kChannelCount; ++k) {
    store.SetTooltip(ThresholdBarId(k), std::string(kBandLabels[k - 1]) + " " + hertz);
  }

  file.Close();

  // Only a selection that got lost is set back: the engine thread's next-preset hotkey may
  // have chosen another preset (and mode) meanwhile, and that choice stands.
  for (size_t i = 0; i < lists.size(); ++i) {
    if (selections[i] >= 0 && store.State(lists[i]) < 0) store.SetState(lists[i], selections[i]);
  }
}

}  // namespace glimmora
