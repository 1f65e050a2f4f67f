// The program driven through its tray icon as a user would, under an Xvfb of the test's own
// with trayer as the tray host, run from a run folder of its own with the shipped files only (its working
// directory) with a runtime directory of its own: the icon's buttons show the window and open
// the menu, the menu hides the window, opens an information window (twice: still one) and ends the program;
// moving the window saves its position at once; a mode chosen in the window is saved into the
// current preset at exit, the expand button widens the window, and a colour chosen for a
// channel indicator is written to LedColor.dat; a close request from an
// information window ends the program like one from the main window. Every end has exit code
// 0. Screenshots of the window shown from the tray, of the open menu and of the authors
// window are kept in the build folder as tests/tray_*.png.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/crlf_lines.h"
#include "tests/support/program_launch.h"
#include "tests/support/run_folder.h"
#include "tests/support/temp_directory.h"
#include "tests/support/tray_click.h"
#include "tests/support/tray_program_test.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb_session.h"

namespace glimmora {
namespace {

using namespace std::chrono_literals;
using testing::StopProcess;
using testing::XDisplay;
using testing::XvfbSession;
using testing::XWindow;

constexpr const char* kTrayIconName = "glimmora";  // tray icon and popup menu windows
constexpr const char* kWindowTitle = "Glimmora";
constexpr const char* kAuthorsTitle = "Авторы";
constexpr const char* kHelpTitle = "Настройки";
constexpr int kModeComboX = 3, kModeComboY = 238, kModeComboWidth = 80, kModeComboHeight = 20;
constexpr int kExpandButtonX = 119, kExpandButtonY = 260;
constexpr int kLanguageComboX = 260, kLanguageComboY = 238;
constexpr int kEffectComboX = 83;
constexpr int kBandImageX = 10, kBandImageY = 35, kBandImageStep = 9;  // BandImage1, and the step to the next
constexpr const char* kColourDialogTitle = "Выбор цвета";              // Qt's own, in Russian with no language chosen

class TrayEndToEnd : public testing::TrayProgramTest {
 protected:
  bool MenuOpen() const { return Viewable(kTrayIconName, true).has_value(); }
  bool WindowShown() const { return Viewable(kWindowTitle).has_value(); }

  // Starts the program and waits for its tray icon.
  void StartIntoTheTray() {
    ASSERT_TRUE(xvfb_.Running());
    Start();
    ASSERT_TRUE(WaitFor([&] { return x_.TrayIcons(kTrayIconName).size() == 1; })) << "no tray icon appeared";
  }

  void PressIcon(int button) const { ASSERT_TRUE(testing::PressTrayIcon(x_, kTrayIconName, button)); }

  // Opens the tray menu with the right button and picks an item with the keyboard.
  void ChooseFromMenu(const std::string& keys) {
    PressIcon(3);
    ASSERT_TRUE(WaitFor([&] { return MenuOpen(); })) << "the tray menu did not open";
    x_.Key(keys);
  }

  void Screenshot(const std::string& name) const {
    x_.Run("import -window root " GLIMMORA_BINARY_DIR "/tests/" + name + ".png");
  }

  // A digest of the screen's pixels in a rectangle, to tell whether its picture changed.
  std::string Pixels(int x, int y, int width, int height) const {
    return x_.Run("import -window root -crop " + std::to_string(width) + "x" + std::to_string(height) + "+" +
                  std::to_string(x) + "+" + std::to_string(y) + " rgb:- | md5sum");
  }
  // Opens the tray menu; its width, which follows its longest text.
  int MenuWidth() {
    PressIcon(3);
    if (!WaitFor([&] { return MenuOpen(); })) return 0;
    const int width = Viewable(kTrayIconName, true)->width;
    x_.Key("Escape");
    WaitFor([&] { return !MenuOpen(); });
    std::this_thread::sleep_for(500ms);
    return width;
  }

  std::string Setting() const { return ReadFileBytes(run_ + "/setting.dat").value_or(""); }
  static bool Holds(const std::string& file, const std::string& line) { return testing::HoldsLine(file, line); }
};

TEST_F(TrayEndToEnd, IconShowsTheWindowMenuHidesItAndExitEndsWithZeroAfterSaving) {
  WriteFileBytes(run_ + "/setting.dat", "Preset = Calm\r\nKEY_LED = 0\r\n");
  ASSERT_NO_FATAL_FAILURE(StartIntoTheTray());

  // The right button opens the menu and never shows the window.
  PressIcon(3);
  ASSERT_TRUE(WaitFor([&] { return MenuOpen(); })) << "the tray menu did not open";
  Screenshot("tray_menu");
  EXPECT_FALSE(WindowShown());
  x_.Key("Escape");
  ASSERT_TRUE(WaitFor([&] { return !MenuOpen(); }));

  // The left button shows the window where setting.dat left it (no X_form: 0, 0).
  PressIcon(1);
  ASSERT_TRUE(WaitFor([&] { return WindowShown(); })) << "a left press did not show the window";
  const XWindow window = *Viewable(kWindowTitle);
  EXPECT_EQ(window.x, 0);
  EXPECT_EQ(window.y, 0);
  EXPECT_EQ(window.width, 180);
  EXPECT_EQ(window.height, 285);
  std::this_thread::sleep_for(300ms);
  Screenshot("tray_main_window");

  // Moving the window saves its position at once.
  x_.Run("xdotool windowmove " + window.id + " 50 60");
  EXPECT_TRUE(WaitFor([&] { return Holds(Setting(), "X_form = 50") && Holds(Setting(), "Y_form = 60"); })) << Setting();

  // "Свернуть" (second item) hides it; a double click shows it once again.
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("Down Down Return"));
  ASSERT_TRUE(WaitFor([&] { return !WindowShown(); })) << "the menu's second item did not hide the window";
  const std::optional<XWindow> icon = testing::SettledTrayIcon(x_, kTrayIconName);
  ASSERT_TRUE(icon.has_value());
  x_.Run("xdotool mousemove " + std::to_string(icon->x + icon->width / 2) + " " +
         std::to_string(icon->y + icon->height / 2) + " click --repeat 2 1");
  ASSERT_TRUE(WaitFor([&] { return WindowShown(); }));
  EXPECT_EQ(x_.ViewableTopLevel(kWindowTitle).size(), 1u);

  // "Выход" (the last item) saves the settings and ends the program with 0.
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("Up Return"));
  EXPECT_EQ(WaitExit(), 0);
  const std::string setting = Setting();
  EXPECT_TRUE(Holds(setting, "Preset = Calm")) << setting;
  EXPECT_TRUE(Holds(setting, "OUT18 = 0")) << setting;
  EXPECT_TRUE(Holds(setting, "Invert = 0")) << setting;
  EXPECT_TRUE(Holds(setting, "X_form = 50")) << setting;
  EXPECT_TRUE(x_.TrayIcons(kTrayIconName).empty()) << "the tray icon is gone";
}

TEST_F(TrayEndToEnd, ControlsOfTheWindowRunTheirCommands) {
  WriteFileBytes(run_ + "/setting.dat", "Preset = Party\r\n");
  // Channel 5's lamp is green, written with leading zeros that the program does not write.
  WriteFileBytes(run_ + "/LedColor.dat", "5 = 0065280\r\n");
  ASSERT_TRUE(Holds(ReadFileBytes(run_ + "/Party.patt").value_or(""), "EFFECT CMU = 2"));
  ASSERT_NO_FATAL_FAILURE(StartIntoTheTray());
  PressIcon(1);
  ASSERT_TRUE(WaitFor([&] { return WindowShown(); }));
  const XWindow window = *Viewable(kWindowTitle);

  // Open the mode list with the mouse and move two items down, from mode 2 to mode 4.
  x_.Press(window.x + kModeComboX + kModeComboWidth / 2, window.y + kModeComboY + kModeComboHeight / 2, 1);
  std::this_thread::sleep_for(500ms);
  x_.Key("Down Down Return");
  std::this_thread::sleep_for(500ms);

  // The expand button widens the window to 340 pixels.
  x_.Press(window.x + kExpandButtonX + 10, window.y + kExpandButtonY + 10, 1);
  EXPECT_TRUE(WaitFor([&] { return Viewable(kWindowTitle) && Viewable(kWindowTitle)->width == 340; }))
      << "the expand button did not widen the window";

  // A right click on channel 5's indicator opens the colour dialog at the lamp's green; OK
  // keeps that colour and writes it back.
  x_.Press(window.x + kBandImageX + 4 * kBandImageStep + 4, window.y + kBandImageY + 40, 3);
  ASSERT_TRUE(WaitFor([&] { return Viewable(kColourDialogTitle).has_value(); })) << "no colour dialog";
  x_.Key("Return");
  EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(run_ + "/LedColor.dat") == "5 = 65280\r\n"; }))
      << ReadFileBytes(run_ + "/LedColor.dat").value_or("");

  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("Up Return"));
  EXPECT_EQ(WaitExit(), 0);
  const std::string preset = ReadFileBytes(run_ + "/Party.patt").value_or("");
  EXPECT_TRUE(Holds(preset, "EFFECT CMU = 4")) << preset;
  EXPECT_TRUE(Holds(Setting(), "Preset = Party")) << Setting();
}

TEST_F(TrayEndToEnd, InformationWindowsOpenFromTheMenuAndTheirCloseRequestEndsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(StartIntoTheTray());

  // "О программе" (the item above the separator) opens the authors window centred; OK closes it.
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("Up Up Return"));
  ASSERT_TRUE(WaitFor([&] { return Viewable(kAuthorsTitle).has_value(); })) << "no authors window";
  const XWindow authors = *Viewable(kAuthorsTitle);
  EXPECT_EQ(authors.width, 500);
  EXPECT_EQ(authors.height, 347);
  EXPECT_EQ(authors.x, (640 - 500) / 2);
  EXPECT_EQ(authors.y, (480 - 347) / 2);
  std::this_thread::sleep_for(300ms);
  Screenshot("tray_authors_window");
  // Choosing it again replaces the window: still exactly one.
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("Up Up Return"));
  std::this_thread::sleep_for(500ms);
  ASSERT_EQ(x_.ViewableTopLevel(kAuthorsTitle).size(), 1u);
  ASSERT_TRUE(WaitFor([&] { return Viewable(kAuthorsTitle).has_value(); })) << "no authors window";
  x_.Press(authors.x + 46 + 40, authors.y + 317 + 12, 1);
  ASSERT_TRUE(WaitFor([&] { return !Viewable(kAuthorsTitle); })) << "OK did not close the authors window";
  EXPECT_FALSE(WindowShown());

  // "Справка" > "Настройки" opens the help window; its close request ends the program like
  // one from the main window, saving the hidden main window's position (0, 0).
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("Down Down Down Right Return"));
  ASSERT_TRUE(WaitFor([&] { return Viewable(kHelpTitle).has_value(); })) << "no help window";
  ASSERT_EQ(Setting(), "FirstStart = 0\r\n") << "nothing was saved before the end";
  x_.RequestClose(Viewable(kHelpTitle)->id);
  EXPECT_EQ(WaitExit(), 0);
  const std::string setting = Setting();
  EXPECT_TRUE(Holds(setting, "X_form = 0")) << setting;
  EXPECT_TRUE(Holds(setting, "Y_form = 0")) << setting;
}

// The language list, the tray menu, the window's texts and the information windows: choosing
// English turns them into English at once, and the next start begins in English. Screenshots
// of the English window, menu and help window are kept as tests/language_english_*.png.
TEST_F(TrayEndToEnd, ChoosingEnglishTurnsTheMenuAndTheWindowIntoEnglishAndIsRemembered) {
  WriteFileBytes(run_ + "/setting.dat", "Preset = Calm\r\n");
  ASSERT_NO_FATAL_FAILURE(StartIntoTheTray());
  const int russianMenu = MenuWidth();
  ASSERT_GT(russianMenu, 0) << "the tray menu did not open";
  PressIcon(1);
  ASSERT_TRUE(WaitFor([&] { return WindowShown(); }));
  const XWindow window = *Viewable(kWindowTitle);
  std::this_thread::sleep_for(300ms);
  // ModeCombo shows its selected item, the mode of the preset.
  const auto modePixels = [&] { return Pixels(window.x + kModeComboX, window.y + kModeComboY, 60, kModeComboHeight); };
  const std::string russianMode = modePixels();
  // EffectCombo shows the preset's effect by its name in the language.
  const auto effectPixels = [&] {
    return Pixels(window.x + kEffectComboX, window.y + kModeComboY, 70, kModeComboHeight);
  };
  const std::string russianEffect = effectPixels();

  // Widen the window, open the language list and pick English by its first letter.
  x_.Press(window.x + kExpandButtonX + 10, window.y + kExpandButtonY + 10, 1);
  ASSERT_TRUE(WaitFor([&] { return Viewable(kWindowTitle) && Viewable(kWindowTitle)->width == 340; }));
  x_.Press(window.x + kLanguageComboX + 30, window.y + kLanguageComboY + 10, 1);
  std::this_thread::sleep_for(500ms);
  x_.Key("E Return");
  ASSERT_TRUE(WaitFor([&] { return Holds(Setting(), "Language = English"); })) << Setting();
  ASSERT_TRUE(WaitFor([&] { return modePixels() != russianMode; })) << "the mode list did not change its text";
  EXPECT_NE(effectPixels(), russianEffect) << "the effect list did not change its names";
  std::this_thread::sleep_for(300ms);
  Screenshot("language_english_window");

  PressIcon(3);
  ASSERT_TRUE(WaitFor([&] { return MenuOpen(); }));
  const int englishMenu = Viewable(kTrayIconName, true)->width;
  EXPECT_LT(englishMenu, russianMenu) << "the English menu texts are shorter";
  x_.Key("Down Down Down Right");
  std::this_thread::sleep_for(300ms);
  Screenshot("language_english_menu");
  x_.Key("Return");
  ASSERT_TRUE(WaitFor([&] { return Viewable("Settings").has_value(); })) << "no help window titled in English";
  std::this_thread::sleep_for(300ms);
  Screenshot("language_english_help");
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("Up Return"));
  EXPECT_EQ(WaitExit(), 0);

  // The next start is in English from the beginning.
  ASSERT_NO_FATAL_FAILURE(StartIntoTheTray());
  EXPECT_EQ(MenuWidth(), englishMenu);
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("Up Up Return"));
  EXPECT_TRUE(WaitFor([&] { return Viewable("Authors").has_value(); })) << "no authors window titled in English";
  PressIcon(1);
  ASSERT_TRUE(WaitFor([&] { return WindowShown(); }));
  std::this_thread::sleep_for(300ms);
  EXPECT_NE(modePixels(), russianMode);
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("Up Return"));
  EXPECT_EQ(WaitExit(), 0);
}

}  // namespace
}  // namespace glimmora
