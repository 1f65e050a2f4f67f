// The interface texts: what ApplyLanguage reads from a language file's "MainWin" group (and
// what it leaves built in), where the texts go, that selections survive it, the
// missing-library message as bytes, and the shipped language files with their help texts.
#include "settings/language.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/codepage.h"
#include "core/control_ids.h"
#include "core/control_store.h"
#include "settings/preference_store.h"
#include "tests/support/temp_directory.h"
#include "ui/rtf_reader.h"

namespace glimmora {
namespace {

std::string Cp(const char* utf8) { return Cp1251FromUtf8(utf8); }

// The store as start-up leaves it before the language is applied: six empty mode items,
// pin lists with an empty item 0, selections made.
struct LanguageTest : ::testing::Test {
  LanguageTest() {
    for (int i = 0; i < 6; ++i) store.AddItem(ModeCombo, "");
    for (int pin = 1; pin <= kChannelCount; ++pin) {
      store.AddItem(PinComboId(pin), "");
      for (int n = 1; n <= 18; ++n) store.AddItem(PinComboId(pin), std::to_string(n));
    }
    for (const char* item : {"Deutsch", "English"}) store.AddItem(LanguageCombo, item);
    for (const char* item : {"Calm", "Party"}) store.AddItem(PresetCombo, item);
    for (const char* item : {"Wave", "Random"}) store.AddItem(EffectCombo, item);
    store.SetState(ModeCombo, 3);
    store.SetState(PinComboId(1), 0);
    store.SetState(PinComboId(2), 7);
    store.SetState(LanguageCombo, 1);
    store.SetState(PresetCombo, 0);
    store.SetState(EffectCombo, 1);
  }

  void ExpectSelectionsKept() {
    EXPECT_EQ(store.State(ModeCombo), 3);
    EXPECT_EQ(store.State(PinComboId(1)), 0) << "replacing item 0 keeps its selection";
    EXPECT_EQ(store.State(PinComboId(2)), 7);
    EXPECT_EQ(store.State(LanguageCombo), 1);
    EXPECT_EQ(store.State(PresetCombo), 0);
    EXPECT_EQ(store.State(EffectCombo), 1);
  }

  TempWorkingDirectory dir;
  ControlStore store;
  LanguageTexts texts;
};

TEST_F(LanguageTest, BuiltInTextsReachTheControlsAndSelectionsStay) {
  ApplyLanguage(store, texts, ".lng");
  struct {
    int id;
    const char* tooltip;
  } const tooltips[] = {
      {ThresholdBarId(1), "13 Гц"},
      {ThresholdBarId(18), "10250 Гц"},
      {EffectSpeedBar, "Скорость БО из файла"},
      {ModeCombo, "Режим"},
      {EffectCombo, "Бегущий огонь"},
      {LevelBar, "Общий регулятор уровня"},
      {PinComboId(18), "Номер фильтра, подключенного к порту"},
      {LanguageCombo, "Язык"},
  };
  for (const auto& row : tooltips) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(store.Tooltip(row.id), Cp(row.tooltip));
  }
  EXPECT_EQ(store.Text(KeyboardToggle), Cp("Клава"));
  EXPECT_EQ(store.Text(InvertToggle), Cp("Инверсия"));
  EXPECT_EQ(store.Text(LptToggle), "LPT");
  EXPECT_EQ(store.Text(ExpandButton), "<     >");

  const char* modes[] = {"Нету", "Ручной", "Авто", "Случайный", "Уровень 1", "Уровень 2"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(store.ItemText(ModeCombo, i), Cp(modes[i]));
  for (int pin = 1; pin <= kChannelCount; ++pin) {
    EXPECT_EQ(store.ItemText(PinComboId(pin), 0), Cp("Нету"));
    EXPECT_EQ(store.ItemText(PinComboId(pin), 18), "18");
  }
  ExpectSelectionsKept();
  EXPECT_EQ(store.Text(PinComboId(1)), Cp("Нету"));
  EXPECT_EQ(texts.Text("ac7"), Cp("Выход"));
  EXPECT_EQ(texts.Text("ac10"), Cp("Файлы эффектов (*.sdu)|*.sdu"));
  EXPECT_EQ(texts.Text("ac58"), Cp("Источник звука"));
  EXPECT_EQ(texts.Text("ac60"), Cp("Вход по умолчанию"));
}

// Small language files that set the Exit item: only the group "MainWin" (any case) counts,
// values lose their outer spaces and tabs, an empty value is an empty text, and nothing
// else changes. The file is only read.
TEST_F(LanguageTest, OnlyTheMainWinGroupOfTheFileIsRead) {
  struct {
    const char* name;
    const char* file;     // nullptr: no file
    const char* applied;  // the name ApplyLanguage gets
    const char* exit;     // the Exit item's text, UTF-8
  } const cases[] = {
      {"only ac7", "[MainWin]\r\nac7 = Exit\r\n", "English.lng", "Exit"},
      {"lower-case group", "[mainwin]\nac7=Exit", "English.lng", "Exit"},
      {"spaces and tabs", "[MainWin]\r\n  ac7 \t=  \t Exit \t \r\n", "English.lng", "Exit"},
      {"empty value", "[MainWin]\r\nac7 =\r\n", "English.lng", ""},
      {"outside the group", "ac7 = Exit\r\n[Other]\r\nac7 = Quit\r\n", "English.lng", "Выход"},
      {"spaced group name", "[ MainWin ]\r\nac7 = Exit\r\n", "English.lng", "Выход"},
      {"another file", "[MainWin]\r\nac7 = Exit\r\n", "Deutsch.lng", "Выход"},
      {"no language selected", "[MainWin]\r\nac7 = Exit\r\n", ".lng", "Exit"},
      {"no file", nullptr, ".lng", "Выход"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LanguageTexts fresh;
    std::filesystem::remove("English.lng");
    std::filesystem::remove(".lng");
    const std::string written = std::string(c.applied) == ".lng" ? ".lng" : "English.lng";
    if (c.file) WriteFileBytes(written, c.file);
    ApplyLanguage(store, fresh, c.applied);
    EXPECT_EQ(fresh.Text("ac7"), Cp(c.exit));
    for (const LanguageKey& key : LanguageKeys()) {
      if (key.place == TextPlace::Held && std::string(key.key) != "ac7") {
        EXPECT_EQ(fresh.Text(key.key), Cp(key.builtIn)) << key.key;
      }
    }
    EXPECT_EQ(store.ItemText(ModeCombo, 0), Cp("Нету"));
    EXPECT_EQ(store.Tooltip(ThresholdBarId(18)), Cp("10250 Гц"));
    if (c.file) {
      EXPECT_EQ(ReadFileBytes(written), c.file) << "a language file is never written";
    }
  }
}

TEST_F(LanguageTest, FileTextsReachTheControlsTheTooltipsAndTheHeldTexts) {
  WriteFileBytes("English.lng",
                 "; made by hand\r\n[MainWin]\r\nac8 = Hz\r\nac15 = None\r\nac16 = Manual\r\nac38 = Keys\r\n"
                 "ac49 = Language\r\nac50 = Filter\r\nac52 = Settings\r\nac59 = What the computer plays\r\n");
  ApplyLanguage(store, texts, "English.lng");
  EXPECT_EQ(store.Tooltip(ThresholdBarId(1)), "13 Hz");
  EXPECT_EQ(store.Tooltip(ThresholdBarId(18)), "10250 Hz");
  EXPECT_EQ(store.ItemText(ModeCombo, 0), "None");
  EXPECT_EQ(store.ItemText(ModeCombo, 1), "Manual");
  EXPECT_EQ(store.ItemText(ModeCombo, 2), Cp("Авто"));
  EXPECT_EQ(store.Text(KeyboardToggle), "Keys");
  EXPECT_EQ(store.Tooltip(LanguageCombo), "Language");
  for (int pin = 1; pin <= kChannelCount; ++pin) {
    EXPECT_EQ(store.ItemText(PinComboId(pin), 0), "None");
    EXPECT_EQ(store.Tooltip(PinComboId(pin)), "Filter");
  }
  EXPECT_EQ(store.Text(PinComboId(1)), "None");
  EXPECT_EQ(texts.Text("ac52"), "Settings");
  EXPECT_EQ(texts.Text("ac59"), "What the computer plays");
  EXPECT_EQ(texts.Text("ac58"), Cp("Источник звука")) << "a key the file lacks stays built in";
  ExpectSelectionsKept();

  // Applying no language brings every text back.
  ApplyLanguage(store, texts, ".lng");
  EXPECT_EQ(store.Text(KeyboardToggle), Cp("Клава"));
  EXPECT_EQ(texts.Text("ac52"), Cp("Настройки"));
  EXPECT_EQ(store.Tooltip(ThresholdBarId(18)), Cp("10250 Гц"));
}

// The engine thread reads the pin lists' selections in every pass; while languages are applied
// on the main thread it never finds pin list 1 (item 0 selected) without its selection.
TEST_F(LanguageTest, TheEngineNeverSeesAPinListWithoutItsSelection) {
  WriteFileBytes("English.lng", "[MainWin]\r\nac15 = None\r\n");
  std::atomic<bool> done{false};
  std::atomic<int> lost{0}, reads{0};
  std::thread engine([&] {
    while (!done) {
      if (store.State(PinComboId(1)) != 0) ++lost;
      ++reads;
    }
  });
  for (int i = 0; i < 100; ++i) ApplyLanguage(store, texts, i % 2 == 0 ? "English.lng" : ".lng");
  while (reads < 1000) std::this_thread::yield();
  done = true;
  engine.join();
  EXPECT_EQ(lost, 0);
}

TEST(MissingLibraryMessage, CaptionAndTwoLinesJoinedByCrLfWithTheFileName) {
  const LanguageTexts texts;
  const MissingLibraryText message = MissingLibraryMessage(texts, "libglimmora-port.so");
  EXPECT_EQ(message.caption, Cp("Файл отсутствует!"));
  EXPECT_EQ(message.text, Cp("Для работы программы\r\nтребуется файл libglimmora-port.so"));
}

// Every shipped language has every key with a text, and its three help texts, which hold
// the letters of the language (umlauts and Ukrainian letters survive the RTF escapes).
TEST(ShippedLanguages, EveryKeyHasATextAndTheHelpTextsAreReadable) {
  const std::string data = GLIMMORA_SOURCE_DIR "/data/";
  struct {
    const char* name;
    const char* letters;  // UTF-8, found in the help text
  } const languages[] = {{"English", "Running"}, {"Deutsch", "ü"}, {"Ukrainian", "ї"}};
  constexpr const char* kMissing = "\x01";
  for (const auto& language : languages) {
    SCOPED_TRACE(language.name);
    PreferenceFile file(data + language.name + ".lng");
    ASSERT_TRUE(file.Opened());
    ASSERT_TRUE(file.SelectGroup("MainWin"));
    for (const LanguageKey& key : LanguageKeys()) {
      const std::string text = file.ReadText(key.key, kMissing);
      EXPECT_NE(text, kMissing) << key.key << " is missing";
      EXPECT_FALSE(text.empty()) << key.key << " is empty";
    }
    for (const char* suffix : {"_avtori.rtf", "_spravka.rtf", "_histori.rtf"}) {
      const std::string file = data + std::string(language.name).substr(0, 7) + suffix;
      const QString text = ReadRtf(ReadFileBytes(file).value_or("")).PlainText();
      EXPECT_GT(text.size(), 200) << file;
      if (std::string(suffix) == "_spravka.rtf") {
        EXPECT_TRUE(text.contains(QString::fromUtf8(language.letters))) << file;
      }
    }
  }
}

// The Russian language file says what the program shows without one: every key's text is
// its built-in text, byte for byte.
TEST(ShippedLanguages, RussianHoldsTheBuiltInTexts) {
  PreferenceFile file(GLIMMORA_SOURCE_DIR "/data/Russian.lng");
  ASSERT_TRUE(file.Opened());
  ASSERT_TRUE(file.SelectGroup("MainWin"));
  for (const LanguageKey& key : LanguageKeys()) {
    EXPECT_EQ(file.ReadText(key.key, "\x01"), BuiltInText(key.key)) << key.key;
  }
}

}  // namespace
}  // namespace glimmora
