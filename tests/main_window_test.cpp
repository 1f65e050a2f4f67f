// The main window on Qt's offscreen platform: built from the control table, mirrors the
// store, reports user input as events (lists with one notification per input) and resizes
// for the right-hand panel.
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <set>
#include <thread>
#include <vector>

#include "core/codepage.h"
#include "core/control_ids.h"
#include "core/light_modes.h"
#include "settings/language.h"

namespace glimmora {
namespace {

// Builds the one QApplication on the first call and returns it on every later call; argc and argv
// are static because Qt keeps referring to them for as long as the application lives.
QApplication& App() {
  static int argc = 1;
  static char name[] = "main_window_test";
  static char* argv[] = {name, nullptr};
  // The platform is chosen when the first QApplication is built, so the variable must be set
  // before that; on later calls it is set again with no effect on the existing application.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: tearing the application down in the exit handlers crashes.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The application exists before any widget of the fixture is built.
struct WithApplication : ::testing::Test {
  // A base class is constructed before the derived class's members, so calling App() here makes
  // the application exist before the store and the window of MainWindowTest are built.
  WithApplication() { App(); }
};

struct MainWindowTest : WithApplication {
  // Fills the mode list with the built-in light mode texts in Windows-1251 and gives the effect
  // list one item, then runs whatever queued calls that caused and empties the sink, so each test
  // sees only the events of its own actions.
  MainWindowTest() {
    for (const LightModeRow& mode : kLightModes) store.AddItem(ModeCombo, Cp1251FromUtf8(mode.builtInText));
    store.AddItem(EffectCombo, "Wave");
    QApplication::processEvents();
    events.clear();
  }

  // The control events that reached the sink after the queued reports ran.
  std::vector<Event> Settle() {
    // Queued reports reach the sink only once the event loop runs. Only Control events are kept,
    // so window events such as moves or close requests do not disturb the counts. The sink is
    // emptied so the next call returns only newer events.
    QApplication::processEvents();
    std::vector<Event> controls;
    for (const Event& e : events) {
      if (e.kind == EventKind::Control) controls.push_back(e);
    }
    events.clear();
    return controls;
  }

  template <typename T>
  T* Widget(int id) {
    // The cast is not checked: the caller must name the widget type that is really built for the
    // identifier.
    return static_cast<T*>(window.Control(id));
  }

  ControlStore store;
  std::vector<Event> events;
  MainWindow window{store, [this](const Event& e) { events.push_back(e); }};
};

TEST_F(MainWindowTest, EveryControlOfTheTableIsBuiltWithItsGeometryRangeAndState) {
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Glimmora"));
  EXPECT_EQ(window.width(), kClientWidthCollapsed);
  EXPECT_EQ(window.height(), kClientHeight);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
  // Equal minimum and maximum sizes fix the size, so dragging the frame cannot resize the window.
  EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "not resizable by dragging";

  QWidget* previous = nullptr;
  for (const ControlRow& row : MainWindowControls()) {
    SCOPED_TRACE(row.name);
    QWidget* widget = window.Control(row.id);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->objectName(), QString::fromLatin1(row.name));
    EXPECT_EQ(widget->geometry(), QRect(row.x, row.y, row.w, row.h));
    // The store holds tooltips in Windows-1251; the widget shows them converted to UTF-8.
    EXPECT_EQ(widget->toolTip(), QString::fromStdString(Utf8FromCp1251(store.Tooltip(row.id))));
    // Creation order is the order of the children, and with it the tab order.
    if (previous != nullptr) {
      const QObjectList& children = window.children();
      EXPECT_LT(children.indexOf(previous), children.indexOf(widget));
    }
    previous = widget;
    switch (row.kind) {
      case ControlKind::VerticalScrollBar:
      case ControlKind::HorizontalScrollBar:
      case ControlKind::TrackBar: {
        auto* slider = static_cast<QAbstractSlider*>(widget);
        // Only the vertical scroll bar kind is vertical; horizontal scroll bars and track bars are
        // both horizontal.
        EXPECT_EQ(slider->orientation(), row.kind == ControlKind::VerticalScrollBar ? Qt::Vertical : Qt::Horizontal);
        EXPECT_EQ(slider->minimum(), row.min);
        EXPECT_EQ(slider->maximum(), row.max);
        EXPECT_EQ(slider->pageStep(), row.page);
        EXPECT_EQ(slider->value(), row.initial);
        break;
      }
      case ControlKind::DropDownList:
        EXPECT_FALSE(static_cast<QComboBox*>(widget)->isEditable());
        EXPECT_EQ(static_cast<QComboBox*>(widget)->currentIndex(), row.initial);
        EXPECT_EQ(widget->height(), row.h) << "the closed part is exactly h pixels tall";
        break;
      case ControlKind::ToggleButton:
        EXPECT_TRUE(static_cast<QPushButton*>(widget)->isCheckable());
        EXPECT_EQ(static_cast<QPushButton*>(widget)->isChecked(), row.initial != 0);
        EXPECT_EQ(static_cast<QPushButton*>(widget)->text(), QString::fromUtf8(row.text));
        break;
      case ControlKind::PushButton:
        EXPECT_FALSE(static_cast<QPushButton*>(widget)->isCheckable());
        EXPECT_EQ(static_cast<QPushButton*>(widget)->text(), QString::fromUtf8(row.text));
        break;
      case ControlKind::TextLabel: {
        auto* label = static_cast<QLabel*>(widget);
        EXPECT_EQ(label->text(), QString::fromUtf8(row.text));
        EXPECT_EQ(label->frameShadow() == QFrame::Sunken, row.sunken);
        EXPECT_EQ(static_cast<bool>(label->alignment() & Qt::AlignHCenter), row.alignment == Alignment::Centre);
        if (row.colour != 0) {
          const QColor colour = label->palette().color(QPalette::WindowText);
          // The colour is packed with red in the low byte, then green, then blue: 65295 is
          // 0x00FF0F, giving red 15, green 255 and blue 0.
          EXPECT_EQ(colour, QColor(row.colour & 0xff, row.colour >> 8 & 0xff, row.colour >> 16 & 0xff));
        }
        break;
      }
      case ControlKind::ImageButton:
        EXPECT_FALSE(static_cast<QAbstractButton*>(widget)->icon().isNull());
        break;
      case ControlKind::ImageControl:
        EXPECT_EQ(widget->size(), QSize(8, 80)) << "blank 8 x 80 picture until the indicators draw";
        break;
    }
  }
}

// Rules the table must follow, checked as rules rather than as a second copy of it.
TEST_F(MainWindowTest, TheTableKeepsTheLayoutRules) {
  std::set<int> ids;
  for (const ControlRow& row : MainWindowControls()) {
    SCOPED_TRACE(row.name);
    // insert reports false in second when the identifier is already in the set, which catches a
    // duplicate row.
    EXPECT_TRUE(ids.insert(row.id).second) << "identifiers are unique";
    // The right-hand panel is cut off by the collapsed width, the left part never is.
    if (row.rightPanel) {
      EXPECT_GE(row.x, kClientWidthCollapsed);
    } else {
      EXPECT_LE(row.x + row.w, kClientWidthCollapsed);
    }
    EXPECT_LE(row.x + row.w, kClientWidthExpanded + 1);  // MakerLabel reaches one pixel past the edge
    EXPECT_LE(row.y + row.h, kClientHeight);
  }
  // The table holds 92 rows, each with its own identifier.
  EXPECT_EQ(ids.size(), 92u);
  for (int k = 1; k <= kChannelCount; ++k) {
    SCOPED_TRACE(k);
    const QRect bar = window.Control(ThresholdBarId(k))->geometry();
    const QRect image = window.Control(BandImageId(k))->geometry();
    // Threshold bars stand 9 pixels apart from x = 10: the third bar is at 10 + 9 * 2 = 28.
    EXPECT_EQ(bar.x(), 10 + 9 * (k - 1));
    EXPECT_EQ(image.x(), bar.x()) << "each band image stands over its threshold bar";
    // bottom() is the last row of the image, so the image ends strictly above the first row of its
    // bar.
    EXPECT_LT(image.bottom(), bar.top());
  }
  // Each pin list stands right of its label, 4 pixels higher.
  for (int id = PinLabelFirst; id <= PinLabelLast; ++id) {
    const QLabel* label = Widget<QLabel>(id);
    int matches = 0;
    for (int pin = 1; pin <= kChannelCount; ++pin) {
      const QRect list = window.Control(PinComboId(pin))->geometry();
      // Exactly one pin list may match each label, so two lists sharing a label or a label with no
      // list both fail.
      if (list.x() == label->x() + 24 && list.y() == label->y() - 4) ++matches;
    }
    EXPECT_EQ(matches, 1) << label->text().toStdString();
  }
}

TEST_F(MainWindowTest, StoreChangesAreMirroredWithoutComingBackAsEvents) {
  store.SetState(ModeCombo, 1);
  store.SetState(InvertToggle, 1);
  // 99 is past the level bar's range; the widget below shows 60.
  store.SetState(LevelBar, 99);
  // 65295 packs red 15, green 255 and blue 0, the colour checked below.
  store.SetTextColour(UsbStatusLabel, 65295);
  store.SetText(UsbStatusLabel, "USBON");
  store.SetTooltip(ThresholdBar1, "13 Hz");
  // A change from another thread reaches the widgets through a queued call.
  std::thread([this] { store.SetState(ThresholdBarId(18), 3); }).join();
  // Mirroring a store change must not look like user input, so no Control event may reach the
  // sink.
  EXPECT_TRUE(Settle().empty());
  EXPECT_EQ(Widget<QComboBox>(ModeCombo)->currentText(), QStringLiteral("Ручной"));
  EXPECT_TRUE(Widget<QPushButton>(InvertToggle)->isChecked());
  EXPECT_EQ(Widget<QScrollBar>(LevelBar)->value(), 60);
  EXPECT_EQ(Widget<QScrollBar>(ThresholdBarId(18))->value(), 3);
  EXPECT_EQ(Widget<QLabel>(UsbStatusLabel)->text(), QStringLiteral("USBON"));
  EXPECT_EQ(Widget<QLabel>(UsbStatusLabel)->palette().color(QPalette::WindowText), QColor(15, 255, 0));
  EXPECT_EQ(window.Control(ThresholdBar1)->toolTip(), QStringLiteral("13 Hz"));
}

TEST_F(MainWindowTest, HiddenInTheTrayItMirrorsNothingUntilShownAgain) {
  window.Hide();
  std::thread([this] { store.SetState(LevelBar, 99); }).join();
  QApplication::processEvents();
  // 35 is the level bar's value from before the change, so the hidden window ignored the change
  // from the other thread.
  EXPECT_EQ(Widget<QScrollBar>(LevelBar)->value(), 35) << "no queued call woke the GUI";
  window.ShowAndRestore();
  // No events are processed between showing and this check, so showing must read the current store
  // value directly.
  EXPECT_EQ(Widget<QScrollBar>(LevelBar)->value(), 60);
  std::thread([this] { store.SetState(LevelBar, 10); }).join();
  QApplication::processEvents();
  // Once shown, changes from other threads are queued and applied again.
  EXPECT_EQ(Widget<QScrollBar>(LevelBar)->value(), 10) << "followed again";
  window.Hide();
}

TEST_F(MainWindowTest, FileNameItemsShowAsUtf8WhenValidAndAsWindows1251Otherwise) {
  const std::string utf8 = "\xD0\x9F\xD1\x80\xD0\xB0\xD0\xB7\xD0\xB4\xD0\xBD\xD0\xB8\xD0\xBA";  // Праздник
  const std::string cp1251 = Cp1251FromUtf8("Спокойно");
  for (int list : {PresetCombo, LanguageCombo}) {
    SCOPED_TRACE(list);
    store.ClearItems(list);
    // Three kinds of item: plain ASCII, valid UTF-8, and Windows-1251 bytes that are not valid
    // UTF-8.
    for (const std::string& item : {std::string("Party"), utf8, cp1251}) store.AddItem(list, item);
    // Selects the UTF-8 item, whose raw bytes the store must return from Text below.
    store.SetState(list, 1);
    Settle();
    const auto* combo = Widget<QComboBox>(list);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Party"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Праздник"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("Спокойно"));
    EXPECT_EQ(store.Text(list), utf8) << "the store keeps the bytes";
  }
  // Other lists hold Windows-1251 texts, whatever they look like.
  store.ClearItems(EffectCombo);
  store.AddItem(EffectCombo, Cp1251FromUtf8("Рі"));  // D0 B3, also the UTF-8 of "г"
  Settle();
  // In the effect list the bytes are decoded as Windows-1251 even though they are also valid
  // UTF-8.
  EXPECT_EQ(Widget<QComboBox>(EffectCombo)->itemText(0), QStringLiteral("Рі"));
}

TEST_F(MainWindowTest, ButtonsAndScrollBarsWriteTheStoreThenSendTheEvent) {
  std::vector<int> seen;
  // A second window whose sink reads the store when each event arrives; a value seen there proves
  // the store was written before the event was sent.
  MainWindow checking(store, [&](const Event& e) {
    if (e.kind == EventKind::Control) seen.push_back(store.State(e.number));
  });
  static_cast<QPushButton*>(checking.Control(InvertToggle))->click();
  auto* bar = static_cast<QScrollBar*>(checking.Control(BrightBar));
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  // The click checks the toggle, so its state is 1; one page step takes the bright bar to 14.
  EXPECT_EQ(seen, (std::vector<int>{1, 14}));
  // At the end of its range an arrow still reports the user's action; the position stays.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // The first arrow step reaches 15 and the second finds the bar already there, yet both are
  // reported with the state 15.
  EXPECT_EQ(seen, (std::vector<int>{1, 14, 15, 15}));
  EXPECT_EQ(store.State(BrightBar), 15);
}

TEST_F(MainWindowTest, ListsReportOnlyTheLastNotificationOfEachInput) {
  // A preset may name a light mode without an item: the list then shows none.
  store.SelectNumber(ModeCombo, -1);
  window.ShowAndRestore();
  // Focus changes take effect only in the active window, so the window is activated before the
  // focus steps.
  QApplication::setActiveWindow(&window);
  auto* mode = Widget<QComboBox>(ModeCombo);
  auto* preset = Widget<QComboBox>(PresetCombo);

  struct Step {
    const char* input;
    std::function<void()> act;
    // The notification code expected in the event's type field.
    int type;
    int state;
  };
  const Step steps[] = {
      {"focus gained", [&] { mode->setFocus(Qt::TabFocusReason); }, ListFocusGained, -1},
      {"arrow key on the closed list", [&] { QTest::keyClick(mode, Qt::Key_Down); }, ListSelectionChanged, 0},
      {"second arrow key", [&] { QTest::keyClick(mode, Qt::Key_Down); }, ListSelectionChanged, 1},
      {"list opened", [&] { mode->showPopup(); }, ListOpened, 1},
      {"item chosen with the mouse",
       [&] {
         QAbstractItemView* view = mode->view();
         const QRect item = view->visualRect(view->model()->index(4, 0));
         // Clicks the middle of the row of item 4, which becomes the list's state.
         QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
       },
       ListSelectionChanged, 4},
      {"opened and closed without a choice",
       [&] {
         mode->showPopup();
         QApplication::processEvents();
         // Events from opening are dropped here, so the step counts only what closing without a
         // choice reports.
         events.clear();
         mode->hidePopup();
       },
       ListClosed, 4},
      {"focus lost", [&] { preset->setFocus(Qt::TabFocusReason); }, ListFocusLost, 4},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.input);
    step.act();
    std::vector<Event> reported = Settle();
    // Moving the focus to the preset list also reports that list's focus gain as a second event;
    // it is checked and dropped so the rest of the loop checks only the mode list's report.
    if (std::string(step.input) == "focus lost") {
      // The list that got the focus reports its gain as well.
      ASSERT_EQ(reported.size(), 2u);
      EXPECT_EQ(reported[1].number, static_cast<int>(PresetCombo));
      reported.resize(1);
    }
    // However many signals Qt raises for one input, the window sends exactly one report for it.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].number, static_cast<int>(ModeCombo));
    EXPECT_EQ(reported[0].type, step.type);
    EXPECT_EQ(store.State(ModeCombo), step.state);
  }
  window.Hide();
}

TEST_F(MainWindowTest, AMessageOfTheProgramTakingAndGivingBackTheFocusIsNoListInput) {
  // Otherwise the effect-file message, shown for an effect list event, would bring itself
  // back with the focus events its own closing causes, for ever.
  window.ShowAndRestore();
  QApplication::setActiveWindow(&window);
  auto* effect = Widget<QComboBox>(EffectCombo);
  effect->setFocus(Qt::TabFocusReason);
  Settle();
  ASSERT_TRUE(effect->hasFocus());
  for (Qt::WindowModality modality : {Qt::ApplicationModal, Qt::NonModal}) {
    {
      QMessageBox box(QMessageBox::Critical, "caption", "text", QMessageBox::Ok);
      box.setWindowModality(modality);
      box.show();
      // The box becoming active takes the focus from the effect list, yet no list event may
      // follow.
      QApplication::setActiveWindow(&box);
      EXPECT_TRUE(Settle().empty()) << modality;
    }
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(Settle().empty()) << modality;
  }
  // Other windows taking the focus still count.
  QApplication::setActiveWindow(nullptr);
  std::vector<Event> lost = Settle();
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].type, ListFocusLost);
  window.Hide();
}

TEST_F(MainWindowTest, BandImagesReportClicksAndTheRightButtonRelease) {
  QWidget* image = window.Control(BandImageId(5));
  QTest::mouseClick(image, Qt::RightButton);
  QTest::mouseClick(image, Qt::LeftButton);
  // The right click gives one event of type 1, the left click one of type 0, in that order.
  const std::vector<Event> reported = Settle();
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0].number, BandImageId(5));
  EXPECT_EQ(reported[0].type, 1);
  EXPECT_EQ(reported[1].type, 0);
}

TEST_F(MainWindowTest, ClientSizeFollowsThePanelWithTheTopLeftFixedAndCloseIsLeftToTheEventLoop) {
  window.move(40, 30);
  window.ShowAndRestore();
  // The outer top-left corner, which both resizes below must leave where it is.
  const QPoint corner = window.OuterPosition();
  window.SetClientSize(kClientWidthExpanded, kClientHeight);
  EXPECT_EQ(window.ClientWidth(), kClientWidthExpanded);
  EXPECT_EQ(window.height(), kClientHeight);
  EXPECT_EQ(window.OuterPosition(), corner);
  window.SetClientSize(kClientWidthCollapsed, kClientHeight);
  EXPECT_EQ(window.ClientWidth(), kClientWidthCollapsed);
  EXPECT_EQ(window.OuterPosition(), corner);
  events.clear();
  // The close request is sent to the sink as an event and the window stays visible; only Hide
  // below hides it.
  window.close();
  EXPECT_TRUE(window.isVisible());
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, EventKind::CloseRequested);
  window.Hide();
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace glimmora
