#include "settings/language.h"

#include <array>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/control_table.h"
#include "engine/light_modes.h"
#include "settings/preference_store.h"

namespace glimmora {
namespace {

constexpr TextPlace H = TextPlace::Held;
constexpr TextPlace C = TextPlace::Control;

constexpr LanguageKey kKeysBeforeModes[] = {
    {"ac", "Развернуть", H},
    {"ac1", "Свернуть", H},
    {"ac2", "Справка", H},
    {"ac3", "Настройки", H},
    {"ac4", "Схема LPT-светомузыки", H},
    {"ac5", "История", H},
    {"ac6", "О программе", H},
    {"ac7", "Выход", H},
    {"ac8", "Гц", H},
    {"ac9", "Открыть файл", H},
    {"ac10", "Файлы эффектов (*.sdu)|*.sdu", H},
    {"ac11", "Файл отсутствует!", H},
    {"ac12", "Для работы программы", H},
    {"ac13", "требуется файл", H},
    {"ac56", "Ошибка!", H},
    {"ac57", "Файл (*.sdu) не прочитан", H},
    {"ac51", "Авторы", H},
    {"ac52", "Настройки", H},
    {"ac53", "История", H},
    {"ac54", "Схема LPT-светомузыки", H},
    {"ac55", "Скорость БО из файла", C},
    {"ac14", "Режим", C},
};

// ModeCombo's items (engine/light_modes.h), then the keys after them.
constexpr LanguageKey kKeysAfterModes[] = {
    {"ac21", "Бегущий огонь", C},
    {"ac34", "Яркость", C},
    {"ac35", "Шаг", C},
    {"ac36", "Общий регулятор уровня", C},
    {"ac37", "АРУ", C},
    {"ac38", "Клава", C},
    {"ac39", "Цветомузыка на клавиатуру", C},
    {"ac40", "Цветомузыка на LPT-порт", C},
    {"ac41", "Инверсия", C},
    {"ac42", "Инвертирует состояние выходов", C},
    {"ac43", "Свернуть/Развернуть дополнительные настройки", C},
    {"ac44", "Среднее положение эквалайзера", C},
    {"ac45", "Добавить в автозагрузку", C},
    {"ac46", "Удалить из автозагрузки", C},
    {"ac47", "Загрузить файл эффектов", C},
    {"ac48", "Предустановки", C},
    {"ac49", "Язык", C},
    {"ac50", "Номер фильтра, подключенного к порту", C},
    // The tray menu's sound source sub-menu: its title and two of its items.
    {"ac58", "Источник звука", H},
    {"ac59", "Что играет компьютер", H},
    {"ac60", "Вход по умолчанию", H},
    // The three global hotkeys as the desktop's shortcut settings list them.
    {"ac80", "Следующая предустановка", H},
    {"ac81", "Следующий режим светомузыки", H},
    {"ac82", "Следующий эффект бегущих огней", H},
};

constexpr auto JoinKeys() {
  std::array<LanguageKey, std::size(kKeysBeforeModes) + kLightModeCount + std::size(kKeysAfterModes)> keys{};
  std::size_t n = 0;
  for (const LanguageKey& key : kKeysBeforeModes) keys[n++] = key;
  for (const LightModeRow& mode : kLightModes) keys[n++] = {mode.textKey, mode.builtInText, C};
  for (const LanguageKey& key : kKeysAfterModes) keys[n++] = key;
  return keys;
}

constexpr auto kKeys = JoinKeys();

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

std::span<const LanguageKey> LanguageKeys() { return kKeys; }

std::string BuiltInText(std::string_view key) {
  for (const LanguageKey& entry : kKeys) {
    if (key == entry.key) return Cp1251FromUtf8(entry.builtIn);
  }
  return {};
}

LanguageTexts::LanguageTexts() {
  for (const LanguageKey& entry : kKeys) {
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
  return {texts.Text("ac11"), texts.Text("ac12") + "\r\n" + texts.Text("ac13") + " " + std::string(libraryFileName)};
}

void ApplyLanguage(ControlStore& store, LanguageTexts& texts, const std::string& fileName) {
  const std::vector<int> lists = SelectionLists();
  std::vector<int> selections;
  for (int list : lists) selections.push_back(store.State(list));

  PreferenceFile file(fileName);
  file.SelectGroup("MainWin");

  for (const LanguageKey& entry : kKeys) {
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
    const std::string none[1] = {ReadLanguageText(file, "ac15")};
    store.ReplaceItemTexts(PinComboId(pin), none);
  }
  const std::string hertz = texts.Text("ac8");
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
