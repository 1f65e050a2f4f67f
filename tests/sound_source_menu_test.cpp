// The tray menu's sound source sub-menu on Qt's offscreen platform: the two fixed items,
// then the server's sources by description, the current choice checked (also one the server
// no longer lists), the list made afresh when the sub-menu opens, a chosen item handed on by
// name, and the texts of the language in force.
#include "ui/sound_source_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "tests/doubles/fake_sound_sources.h"

namespace glimmora {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "sound_source_menu_test";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Each item as "text" or "[x] text" when checked; "-" for a separator.
std::vector<std::string> Items(const QMenu& menu) {
  std::vector<std::string> items;
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      items.push_back("-");
    } else {
      items.push_back((action->isChecked() ? "[x] " : "") + action->text().toStdString());
    }
  }
  return items;
}

class SoundSourceMenuTest : public ::testing::Test {
 protected:
  SoundSourceMenuTest() {
    sources.listed = {{"sink.monitor", "Monitor of Speakers"}, {"mic", "USB Microphone"}, {"bare", ""}};
    menu.Connect([this] { return &sources; }, [this](const std::string& name) { chosen.push_back(name); });
    menu.Fill();
  }

  QApplication& app = App();  // before any widget
  QMenu qmenu;
  SoundSourceMenu menu{qmenu};
  FakeSoundSources sources;
  std::vector<std::string> chosen;
};

TEST_F(SoundSourceMenuTest, ListsTheFixedItemsThenTheSourcesWithTheChoiceChecked) {
  struct Case {
    std::string choice;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {std::string(kPlayedSound),
       {"[x] Что играет компьютер", "Вход по умолчанию", "-", "Monitor of Speakers", "USB Microphone", "bare"}},
      {std::string(kDefaultInput),
       {"Что играет компьютер", "[x] Вход по умолчанию", "-", "Monitor of Speakers", "USB Microphone", "bare"}},
      {"mic", {"Что играет компьютер", "Вход по умолчанию", "-", "Monitor of Speakers", "[x] USB Microphone", "bare"}},
      {"unplugged",
       {"Что играет компьютер", "Вход по умолчанию", "-", "Monitor of Speakers", "USB Microphone", "bare",
        "[x] unplugged"}},
  };
  for (const Case& c : cases) {
    sources.choice = c.choice;
    emit qmenu.aboutToShow();
    EXPECT_EQ(Items(qmenu), c.items) << c.choice;
  }
  EXPECT_EQ(qmenu.title().toStdString(), "Источник звука");
}

TEST_F(SoundSourceMenuTest, AChosenItemIsHandedOnByName) {
  const std::vector<std::string> names = {
      std::string(kPlayedSound), std::string(kDefaultInput), "", "sink.monitor", "mic", "bare"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!names[i].empty()) qmenu.actions()[static_cast<qsizetype>(i)]->trigger();
  }
  EXPECT_EQ(chosen, (std::vector<std::string>{std::string(kPlayedSound), std::string(kDefaultInput), "sink.monitor",
                                              "mic", "bare"}));
}

TEST_F(SoundSourceMenuTest, TakesTheTextsOfTheLanguageAndIgnoresOtherKeys) {
  menu.SetText("ac58", Cp1251FromUtf8("Sound source"));
  menu.SetText("ac59", Cp1251FromUtf8("What the computer plays"));
  menu.SetText("ac60", Cp1251FromUtf8("Default input"));
  menu.SetText("ac7", Cp1251FromUtf8("Exit"));
  sources.listed.clear();
  emit qmenu.aboutToShow();
  EXPECT_EQ(qmenu.title().toStdString(), "Sound source");
  EXPECT_EQ(Items(qmenu), (std::vector<std::string>{"[x] What the computer plays", "Default input", "-"}));
}

}  // namespace
}  // namespace glimmora
