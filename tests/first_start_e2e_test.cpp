// End to end: the first start in a fresh user folder (the shipped files only, as the launcher
// seeds them) under four desktop locales. Each shows its window at once, in the language of
// its locale, written into setting.dat: the texts a screen reader reads from the window and
// from the tray icon's message are those of the shipped language file (a check box, a list
// item, a button's tooltip, the message); a tone lights all 18 lamps (the shipped preset's
// level meter; the running-lights effect of the silence never lights them all); Exit keeps the
// pins 1..18 and the middle thresholds. A second start under another locale stays in the tray
// and keeps the language. Screenshots of the first starts are kept as
// tests/first_start_<language>.png in the build folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "core/codepage.h"
#include "tests/support/accessibility_bus.h"
#include "tests/support/child_wait.h"
#include "tests/support/program_launch.h"
#include "tests/support/pulse_daemon.h"
#include "tests/support/run_folder.h"
#include "tests/support/screen.h"
#include "tests/support/session_bus.h"
#include "tests/support/tray_program_test.h"

namespace glimmora {
namespace {

using namespace std::chrono_literals;
using testing::Screen;
using testing::XWindow;

constexpr const char* kWindowTitle = "Glimmora";
constexpr const char* kTrayIconName = "glimmora";
constexpr std::uint32_t kLampOn = 0xFF0000;  // LedColor.dat: every channel red when on

class FirstStartEndToEnd : public testing::TrayProgramTest {
 protected:
  // On the test's session bus, where the accessibility bus's stand-in says a screen reader runs.
  pid_t Launch(const std::string& folder, const std::string& locale) {
    return testing::LaunchProgram(folder, xvfb_.Display(), runtime_,
                                  {{"LC_ALL", locale}, {"DBUS_SESSION_BUS_ADDRESS", bus_.Address()}});
  }

  // Every lamp lit: indicator k's lamp is at x = 10 + 9 (k - 1) + 4, y = 35 + 10 in the window.
  static bool AllLampsLit(const Screen& screen, const XWindow& window) {
    for (int k = 1; k <= 18; ++k) {
      if (screen.At(window.x + 10 + 9 * (k - 1) + 4, window.y + 45) != kLampOn) return false;
    }
    return true;
  }

  testing::SessionBus bus_;
  testing::AccessibilityBus accessibility_{bus_};
};

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The text of `key` in the shipped language file of `language`, in UTF-8.
std::string ShippedText(const std::string& language, const std::string& key) {
  const std::string file = ReadFileBytes(std::string(GLIMMORA_SOURCE_DIR) + "/data/" + language + ".lng").value_or("");
  const std::string line = "\r\n" + key + " = ";
  const std::size_t at = file.find(line);
  if (at == std::string::npos) return "";
  const std::size_t from = at + line.size();
  return Utf8FromCp1251(file.substr(from, file.find("\r\n", from) - from));
}

// What a screen reader reads where the language shows: a check box (Invert), an item of the
// mode list (Manual), the tooltip of the expand button and the tray icon's first-start message.
struct ShownText {
  const char* role;
  const char* key;
  bool description;
};
constexpr ShownText kShownTexts[] = {{"check box", "ac41", false},
                                     {"list item", "ac16", false},
                                     {"push button", "ac43", true},
                                     {"label", "ac61", false}};

TEST_F(FirstStartEndToEnd, EachLocaleStartsShownInItsLanguageAndTheLampsFollowATone) {
  ASSERT_TRUE(xvfb_.Running());
  ASSERT_TRUE(accessibility_.Running());
  PulseDaemon daemon;
  ASSERT_TRUE(daemon.Start()) << daemon.Log();
  daemon.PointClientsHere();
  const struct {
    const char* locale;
    const char* language;
  } cases[] = {
      {"de_DE.UTF-8", "Deutsch"}, {"uk_UA.UTF-8", "Ukrainian"}, {"ru_RU.UTF-8", "Russian"}, {"C.UTF-8", "English"}};
  std::string folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    folder = folder_.Path() + c.language + "/";
    ASSERT_TRUE(testing::MakeRunFolder(folder));
    pid_ = Launch(folder, c.locale);
    ASSERT_TRUE(WaitFor([&] { return Viewable(kWindowTitle).has_value(); })) << "the window did not show";
    const std::string settings = folder + "setting.dat";
    EXPECT_TRUE(WaitFor([&] {
      return Holds(ReadFileBytes(settings).value_or(""), "Language = " + std::string(c.language));
    })) << ReadFileBytes(settings).value_or("");
    ASSERT_TRUE(WaitFor([&] { return x_.TrayIcons(kTrayIconName).size() == 1; })) << "no tray icon";
    for (const ShownText& shown : kShownTexts) ASSERT_FALSE(ShippedText(c.language, shown.key).empty()) << shown.key;
    std::string texts;
    const auto shows = [&](const ShownText& shown) {
      return testing::HoldsAccessible(texts, shown.role, ShippedText(c.language, shown.key), shown.description);
    };
    EXPECT_TRUE(WaitFor([&] {
      texts = accessibility_.Texts();
      return std::all_of(std::begin(kShownTexts), std::end(kShownTexts), shows);
    })) << "what a screen reader reads:\n"
        << texts;
    for (const ShownText& shown : kShownTexts) {
      EXPECT_TRUE(shows(shown)) << shown.role << (shown.description ? " described " : " named ")
                                << ShippedText(c.language, shown.key);
    }

    ASSERT_TRUE(daemon.PlayTone(1000.0, 8000, 30));
    const std::string png = std::string(GLIMMORA_BINARY_DIR) + "/tests/first_start_" + c.language + ".png";
    Screen screen;
    bool lit = false;
    for (int i = 0; i < 80 && !lit; ++i) {
      std::this_thread::sleep_for(250ms);
      ASSERT_TRUE(testing::TakeScreenshot(x_, png, screen));
      lit = AllLampsLit(screen, *Viewable(kWindowTitle));
    }
    daemon.StopTone();
    EXPECT_TRUE(lit) << "a tone did not light the lamps, see " << png;

    kill(pid_, SIGTERM);
    ASSERT_EQ(WaitExit(), 0);
    const std::string saved = ReadFileBytes(settings).value_or("");
    for (int k = 1; k <= 18; ++k) {
      EXPECT_TRUE(Holds(saved, "OUT" + std::to_string(k) + " = " + std::to_string(k) + "\r\n")) << saved;
      EXPECT_TRUE(Holds(saved, "fr" + std::to_string(k) + " = 20\r\n")) << saved;
    }
  }

  // A later start in the last folder: in the tray, the language chosen before kept.
  pid_ = Launch(folder, "de_DE.UTF-8");
  ASSERT_TRUE(WaitFor([&] { return x_.TrayIcons(kTrayIconName).size() == 1; })) << "no tray icon";
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(Viewable(kWindowTitle).has_value()) << "a later start shows its window";
  kill(pid_, SIGTERM);
  ASSERT_EQ(WaitExit(), 0);
  EXPECT_TRUE(Holds(ReadFileBytes(folder + "setting.dat").value_or(""), "Language = English\r\n"));
}

}  // namespace
}  // namespace glimmora
