// The main window on a real X server (an Xvfb of the test's own, one 1280 x 1024 screen):
// its client area is 180 x 285 collapsed and 340 x 285 expanded with the top-left corner in
// place, as the X server reports it; a position out of reach opens on the screen while the
// window still reports (and so saves) the position it was given, until the user moves it.
// Screenshots of both states are kept in the build folder as tests/main_window_collapsed.png
// and tests/main_window_expanded.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/codepage.h"
#include "core/control_ids.h"
#include "core/indicators.h"
#include "core/process_state.h"
#include "settings/language.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb_session.h"
#include "ui/main_window.h"
#include "ui/screen_placement.h"

namespace glimmora {
namespace {

using testing::XDisplay;
using testing::XvfbSession;

struct Geometry {
  int x = -1, y = -1, width = 0, height = 0;
};

// Absolute position and size of the window as the X server has it.
Geometry ServerGeometry(const XDisplay& x, WId window) {
  std::istringstream out(x.Run("xwininfo -id " + std::to_string(window)));
  Geometry g;
  std::string line;
  while (std::getline(out, line)) {
    std::istringstream words(line);
    std::string a, b, c;
    int value = 0;
    words >> a >> b;
    if (a == "Width:") g.width = std::stoi(b);
    if (a == "Height:") g.height = std::stoi(b);
    if (a == "Absolute" && b == "upper-left") {
      words >> c >> value;
      if (c == "X:") g.x = value;
      if (c == "Y:") g.y = value;
    }
  }
  return g;
}

void Wait(int ms) {
  QApplication::processEvents();
  std::system(("sleep " + std::to_string(ms / 1000.0)).c_str());
  QApplication::processEvents();
}

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// One X server and one QApplication for the whole file. The application lives until the
// process ends (tearing Qt down in the exit handlers crashes); the server is stopped after
// the last test.
class MainWindowScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new XvfbSession(XvfbSession::Options{kScreenWidth, kScreenHeight, false});
    if (!xvfb_->Running()) return;
    xvfb_->ExportDisplay();
    qputenv("QT_QPA_PLATFORM", "xcb");
    static int argc = 1;
    static char name[] = "main_window_screen_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }

  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(xvfb_->Running());
    for (int i = 0; i < 6; ++i) store.AddItem(ModeCombo, "");
    for (int pin = 1; pin <= kChannelCount; ++pin) {
      store.AddItem(PinComboId(pin), "");
      for (int n = 1; n <= 18; ++n) store.AddItem(PinComboId(pin), std::to_string(n));
      store.SetState(PinComboId(pin), pin);
    }
    store.AddItem(PresetCombo, "Party");
    store.SetState(PresetCombo, 0);
    store.SetState(ModeCombo, 1);
    ApplyLanguage(store, texts, ".lng");
    indicators.ClearBandLevels();
    indicators.DrawChannelLed(0, 0);
  }

  static inline XvfbSession* xvfb_ = nullptr;
  ProcessState state;
  ControlStore store;
  LanguageTexts texts;
  Indicators indicators{state, store};
};

TEST_F(MainWindowScreen, CollapseAndExpandKeepTheTopLeftCorner) {
  MainWindow window(store, [](const Event&) {});
  window.move(30, 20);
  window.ShowAndRestore();
  Wait(500);
  const XDisplay x(xvfb_->Display());
  const Geometry collapsed = ServerGeometry(x, window.winId());
  EXPECT_EQ(collapsed.width, kClientWidthCollapsed);
  EXPECT_EQ(collapsed.height, kClientHeight);
  EXPECT_EQ(collapsed.x, 30);
  EXPECT_EQ(collapsed.y, 20);
  x.Run("import -window root " GLIMMORA_BINARY_DIR "/tests/main_window_collapsed.png");

  window.SetClientSize(kClientWidthExpanded, kClientHeight);
  Wait(500);
  const Geometry expanded = ServerGeometry(x, window.winId());
  EXPECT_EQ(expanded.width, kClientWidthExpanded);
  EXPECT_EQ(expanded.height, kClientHeight);
  EXPECT_EQ(expanded.x, collapsed.x);
  EXPECT_EQ(expanded.y, collapsed.y);
  x.Run("import -window root " GLIMMORA_BINARY_DIR "/tests/main_window_expanded.png");

  window.SetClientSize(kClientWidthCollapsed, kClientHeight);
  Wait(500);
  const Geometry again = ServerGeometry(x, window.winId());
  EXPECT_EQ(again.width, kClientWidthCollapsed);
  EXPECT_EQ(again.x, collapsed.x);
  EXPECT_EQ(again.y, collapsed.y);
  window.Hide();
  QApplication::processEvents();
}

TEST_F(MainWindowScreen, PositionOutOfReachOpensOnTheScreenAndKeepsTheGivenOneUntilAMove) {
  constexpr int kRight = kScreenWidth - kClientWidthCollapsed;
  constexpr int kBottom = kScreenHeight - kClientHeight;
  const struct {
    const char* name;
    QPoint given;
    QPoint shown;
  } cases[] = {
      {"beyond the bottom right", {3000, 2000}, {kRight, kBottom}},
      {"huge", {2147483647, 2147483647}, {kRight, kBottom}},
      {"far above the left edge", {-5000, -300}, {0, 0}},
      {"title bar below the screen", {100, kScreenHeight - 10}, {100, kBottom}},
      {"partly off the left edge but reachable", {-100, 50}, {-100, 50}},
  };
  const XDisplay x(xvfb_->Display());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int moves = 0;
    MainWindow window(store, [&moves](const Event& event) { moves += event.kind == EventKind::WindowMoved; });
    window.move(c.given);
    window.ShowAndRestore();
    Wait(300);
    const Geometry shown = ServerGeometry(x, window.winId());
    EXPECT_EQ(QPoint(shown.x, shown.y), c.shown);
    if (c.shown != c.given) {
      EXPECT_EQ(moves, 0) << "the placement is not reported as a move";
      EXPECT_EQ(window.OuterPosition(), c.given);
      x.Run("xdotool windowmove " + std::to_string(window.winId()) + " 40 50");
      Wait(300);
      EXPECT_GE(moves, 1) << "the user's move is reported";
      EXPECT_EQ(window.OuterPosition(), QPoint(40, 50));
    }
    window.Hide();
    QApplication::processEvents();
  }
}

TEST(ScreenPlacement, TwoScreensSideBySide) {
  const std::vector<QRect> screens = {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)};
  const QSize size(180, 285);
  const struct {
    QPoint given;
    std::optional<QPoint> placed;
  } cases[] = {
      {{2000, 500}, std::nullopt},        // on the second screen
      {{1250, 1075}, QPoint(1280, 795)},  // title bar below both screens, nearest to the second
      {{3500, 100}, QPoint(3020, 100)},   // right of the second screen
      {{-2147483647 - 1, 0}, QPoint(0, 0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlacementOnScreens(c.given, size, screens), c.placed) << c.given.x() << "," << c.given.y();
  }
  EXPECT_EQ(PlacementOnScreens({5, 5}, size, {}), std::nullopt) << "no screen: left as it is";
}

}  // namespace
}  // namespace glimmora
