// Every translatable text of the program, one row per language key: the key, its built-in
// Russian text and where the text goes. The control rows, the tray menu, the sound-source
// menu, the light modes' list items and the language files all take their keys and built-in
// texts from this one table; a new text is one new row here, one named key below, and its
// line in the other languages' sources (scripts/languages/).
//
// The table is also the source of data/Russian.lng: scripts/make_texts.py reads its rows, in
// their order, which is that of every language file. Keep each row's key and text literal.
//
// Thread: any (constant data).
#pragma once

#include <span>
#include <string_view>

namespace glimmora {

// Where a key's text goes: held by LanguageTexts (menus, titles and messages), or into the
// main window's controls (the control table names those keys).
enum class TextPlace { Held, Control };

struct LanguageKey {
  const char* key;
  const char* builtIn;  // UTF-8
  TextPlace place;
};

inline constexpr LanguageKey kLanguageKeys[] = {
    {"ac", "Развернуть", TextPlace::Held},
    {"ac1", "Свернуть", TextPlace::Held},
    {"ac2", "Справка", TextPlace::Held},
    {"ac3", "Настройки", TextPlace::Held},
    {"ac4", "Схема LPT-светомузыки", TextPlace::Held},
    {"ac5", "История", TextPlace::Held},
    {"ac6", "О программе", TextPlace::Held},
    {"ac7", "Выход", TextPlace::Held},
    {"ac8", "Гц", TextPlace::Held},
    {"ac9", "Открыть файл", TextPlace::Held},
    {"ac10", "Файлы эффектов (*.sdu)|*.sdu", TextPlace::Held},
    {"ac11", "Файл отсутствует!", TextPlace::Held},
    {"ac12", "Для работы программы", TextPlace::Held},
    {"ac13", "требуется файл", TextPlace::Held},
    {"ac56", "Ошибка!", TextPlace::Held},
    {"ac57", "Файл (*.sdu) не прочитан", TextPlace::Held},
    {"ac51", "Авторы", TextPlace::Held},
    {"ac52", "Настройки", TextPlace::Held},
    {"ac53", "История", TextPlace::Held},
    {"ac54", "Схема LPT-светомузыки", TextPlace::Held},
    {"ac55", "Скорость БО из файла", TextPlace::Control},
    {"ac14", "Режим", TextPlace::Control},
    // ModeCombo's items, mode 0 to 5 (core/light_modes.h).
    {"ac15", "Нету", TextPlace::Control},
    {"ac16", "Ручной", TextPlace::Control},
    {"ac17", "Авто", TextPlace::Control},
    {"ac18", "Случайный", TextPlace::Control},
    {"ac19", "Уровень 1", TextPlace::Control},
    {"ac20", "Уровень 2", TextPlace::Control},
    {"ac21", "Бегущий огонь", TextPlace::Control},
    {"ac34", "Яркость", TextPlace::Control},
    {"ac35", "Шаг", TextPlace::Control},
    {"ac36", "Общий регулятор уровня", TextPlace::Control},
    {"ac37", "АРУ", TextPlace::Control},
    {"ac38", "Клава", TextPlace::Control},
    {"ac39", "Цветомузыка на клавиатуру", TextPlace::Control},
    {"ac40", "Цветомузыка на LPT-порт", TextPlace::Control},
    {"ac41", "Инверсия", TextPlace::Control},
    {"ac42", "Инвертирует состояние выходов", TextPlace::Control},
    {"ac43", "Свернуть/Развернуть дополнительные настройки", TextPlace::Control},
    {"ac44", "Среднее положение эквалайзера", TextPlace::Control},
    {"ac45", "Добавить в автозагрузку", TextPlace::Control},
    {"ac46", "Удалить из автозагрузки", TextPlace::Control},
    {"ac47", "Загрузить файл эффектов", TextPlace::Control},
    {"ac48", "Предустановки", TextPlace::Control},
    {"ac49", "Язык", TextPlace::Control},
    {"ac50", "Номер фильтра, подключенного к порту", TextPlace::Control},
    // The tray menu's sound source sub-menu: its title and two of its items.
    {"ac58", "Источник звука", TextPlace::Held},
    {"ac59", "Что играет компьютер", TextPlace::Held},
    {"ac60", "Вход по умолчанию", TextPlace::Held},
    // The first start's tray balloon, the LPT switch without a port, the outputs named in the
    // tray icon's tooltip, and an effect file without effects.
    {"ac61",
     "Glimmora работает в области уведомлений. Щелчок по значку открывает окно, правый щелчок — меню: справка, "
     "источник звука, выход.",
     TextPlace::Held},
    {"ac62", "LPT: параллельный порт недоступен (нужен доступ на запись к /dev/parport0).", TextPlace::Held},
    {"ac63", "нет подключённых выходов", TextPlace::Held},
    {"ac64", "клавиатура", TextPlace::Held},
    {"ac65", "В файле не найдено ни одного эффекта; прежний файл эффектов оставлен.", TextPlace::Held},
    // The three global hotkeys as the desktop's shortcut settings list them.
    {"ac80", "Следующая предустановка", TextPlace::Held},
    {"ac81", "Следующий режим светомузыки", TextPlace::Held},
    {"ac82", "Следующий эффект бегущих огней", TextPlace::Held},
    // The tray menu's switch for running lights on the beat.
    {"ac85", "Бегущие огни в такт музыке", TextPlace::Held},
};

// A key of the table, for the named keys below: a key without a row cannot be evaluated,
// so a misspelt name's key stops the build.
constexpr const char* TableKey(std::string_view key) {
  for (const LanguageKey& row : kLanguageKeys) {
    if (key == row.key) return row.key;
  }
  throw "a language key without a row in kLanguageKeys";
}

// The keys by name. Code names a key only through these; the keys themselves ("ac7") are
// those of the language files and never change.

// The tray menu.
inline constexpr const char* kTextRestore = TableKey("ac");
inline constexpr const char* kTextMinimise = TableKey("ac1");
inline constexpr const char* kTextHelpMenu = TableKey("ac2");
inline constexpr const char* kTextSettings = TableKey("ac3");
inline constexpr const char* kTextLptScheme = TableKey("ac4");
inline constexpr const char* kTextHistory = TableKey("ac5");
inline constexpr const char* kTextAbout = TableKey("ac6");
inline constexpr const char* kTextExit = TableKey("ac7");

// Stored texts: the threshold bars' unit, the open-file dialog, the missing-library and
// effect-file messages, and the information windows' titles.
inline constexpr const char* kTextHertz = TableKey("ac8");
inline constexpr const char* kTextOpenFile = TableKey("ac9");
inline constexpr const char* kTextEffectFileFilter = TableKey("ac10");
inline constexpr const char* kTextFileMissing = TableKey("ac11");
inline constexpr const char* kTextProgramNeeds = TableKey("ac12");
inline constexpr const char* kTextRequiresFile = TableKey("ac13");
inline constexpr const char* kTextError = TableKey("ac56");
inline constexpr const char* kTextEffectFileUnread = TableKey("ac57");
inline constexpr const char* kTextAuthorsTitle = TableKey("ac51");
inline constexpr const char* kTextSettingsTitle = TableKey("ac52");
inline constexpr const char* kTextHistoryTitle = TableKey("ac53");
inline constexpr const char* kTextLptSchemeTitle = TableKey("ac54");

// The main window's controls (core/control_table.cpp) and the light modes' list items.
inline constexpr const char* kTextEffectSpeedTip = TableKey("ac55");
inline constexpr const char* kTextModeTip = TableKey("ac14");
inline constexpr const char* kTextModeNone = TableKey("ac15");
inline constexpr const char* kTextModeManual = TableKey("ac16");
inline constexpr const char* kTextModeAuto = TableKey("ac17");
inline constexpr const char* kTextModeRandom = TableKey("ac18");
inline constexpr const char* kTextModeLevel1 = TableKey("ac19");
inline constexpr const char* kTextModeLevel2 = TableKey("ac20");
inline constexpr const char* kTextRunningLightsTip = TableKey("ac21");
inline constexpr const char* kTextBrightnessTip = TableKey("ac34");
inline constexpr const char* kTextStepTip = TableKey("ac35");
inline constexpr const char* kTextLevelTip = TableKey("ac36");
inline constexpr const char* kTextAgcTip = TableKey("ac37");
inline constexpr const char* kTextKeyboardButton = TableKey("ac38");
inline constexpr const char* kTextKeyboardTip = TableKey("ac39");
inline constexpr const char* kTextLptTip = TableKey("ac40");
inline constexpr const char* kTextInvertButton = TableKey("ac41");
inline constexpr const char* kTextInvertTip = TableKey("ac42");
inline constexpr const char* kTextExpandTip = TableKey("ac43");
inline constexpr const char* kTextMidpointTip = TableKey("ac44");
inline constexpr const char* kTextAutostartAddTip = TableKey("ac45");
inline constexpr const char* kTextAutostartRemoveTip = TableKey("ac46");
inline constexpr const char* kTextLoadEffectsTip = TableKey("ac47");
inline constexpr const char* kTextPresetsTip = TableKey("ac48");
inline constexpr const char* kTextLanguageTip = TableKey("ac49");
inline constexpr const char* kTextPinFilterTip = TableKey("ac50");

// The sound source sub-menu, the tray's messages and tooltip, the global hotkeys and the
// running lights on the beat.
inline constexpr const char* kTextSoundSource = TableKey("ac58");
inline constexpr const char* kTextSourcePlayed = TableKey("ac59");
inline constexpr const char* kTextSourceDefaultInput = TableKey("ac60");
inline constexpr const char* kTextFirstStartBalloon = TableKey("ac61");
inline constexpr const char* kTextLptUnavailable = TableKey("ac62");
inline constexpr const char* kTextNoOutputs = TableKey("ac63");
inline constexpr const char* kTextKeyboardOutput = TableKey("ac64");
inline constexpr const char* kTextNoEffectsInFile = TableKey("ac65");
inline constexpr const char* kTextNextPreset = TableKey("ac80");
inline constexpr const char* kTextNextMode = TableKey("ac81");
inline constexpr const char* kTextNextEffect = TableKey("ac82");
inline constexpr const char* kTextBeatEffects = TableKey("ac85");

// The table row of a key, or nullptr for a key it lacks.
constexpr const LanguageKey* FindLanguageKey(std::string_view key) {
  for (const LanguageKey& row : kLanguageKeys) {
    if (key == row.key) return &row;
  }
  return nullptr;
}

// The built-in text of a key (UTF-8), for the constant tables that name keys: a key without
// a row cannot be evaluated, so such a table stops the build.
// It searches the table itself rather than through FindLanguageKey: GCC cannot evaluate a
// pointer's comparison with nullptr at compile time once UBSan instruments it.
constexpr const char* BuiltInTextUtf8(std::string_view key) {
  for (const LanguageKey& row : kLanguageKeys) {
    if (key == row.key) return row.builtIn;
  }
  throw "a language key without a row in kLanguageKeys";
}

constexpr std::span<const LanguageKey> LanguageKeys() { return kLanguageKeys; }

}  // namespace glimmora
