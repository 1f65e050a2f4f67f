// The effect-file error message on Qt's offscreen platform: asked for by another thread, it is
// shown on the GUI thread and that thread waits until it is closed; never two boxes at once,
// and a request on the GUI thread while a box is open gets its box after that one.
#include "ui/effect_file_message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "settings/language.h"

namespace glimmora {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "effect_file_message_box_test";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: tearing the application down in the exit handlers crashes.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

int OpenMessageBoxes() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) ++count;
  }
  return count;
}

// Calls `onBox` with each message box that appears, from the GUI thread's event loop (also a
// modal box's own).
class BoxWatcher {
 public:
  explicit BoxWatcher(std::function<void(QMessageBox&)> onBox) : onBox_(std::move(onBox)) {
    timer_.setInterval(2);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QMessageBox* box = nullptr;
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qobject_cast<QMessageBox*>(widget) != nullptr)
          box = qobject_cast<QMessageBox*>(widget);
      }
      if (box == nullptr || box == last_) return;
      last_ = box;
      ++boxes;
      onBox_(*box);
    });
    timer_.start();
  }
  int boxes = 0;

 private:
  std::function<void(QMessageBox&)> onBox_;
  QTimer timer_;
  QPointer<QMessageBox> last_;  // null once deleted: a new box may take its address
};

TEST(EffectFileMessageBox, AskedByAnotherThreadItShowsOnTheGuiThreadAndThatThreadWaits) {
  App();
  LanguageTexts texts;
  EffectFileMessageBox message(texts);
  std::atomic<bool> engineDone{false};
  BoxWatcher watcher([&](QMessageBox& box) {
    EXPECT_EQ(box.windowTitle(), QString::fromUtf8("Ошибка!"));
    EXPECT_EQ(box.text(), QString::fromUtf8("Файл (*.sdu) не прочитан"));
    EXPECT_EQ(box.icon(), QMessageBox::Critical);
    EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
    EXPECT_FALSE(box.isModal()) << "it blocks only the thread that asked for it";
    EXPECT_FALSE(engineDone.load()) << "the asking thread goes on only once the box is closed";
    box.button(QMessageBox::Ok)->click();
  });
  std::thread engine([&] {
    message.Show();
    message.WaitWhileShown();
    engineDone = true;
  });
  while (!engineDone.load()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  engine.join();
  EXPECT_EQ(watcher.boxes, 1);
}

TEST(EffectFileMessageBox, AskedWhileTheGuiThreadShowsOneItWaitsForThatOne) {
  App();
  LanguageTexts texts;
  EffectFileMessageBox message(texts);
  std::atomic<bool> engineAsked{false};
  std::atomic<bool> engineDone{false};
  std::thread engine;
  BoxWatcher watcher([&](QMessageBox& box) {
    engine = std::thread([&] {
      message.Show();
      engineAsked = true;
      message.WaitWhileShown();
      engineDone = true;
    });
    EXPECT_TRUE(box.isModal()) << "asked on the GUI thread";
    while (!engineAsked.load()) std::this_thread::yield();
    QApplication::processEvents();
    EXPECT_EQ(OpenMessageBoxes(), 1);
    EXPECT_FALSE(engineDone.load());
    box.button(QMessageBox::Ok)->click();
  });
  message.Show();  // returns when the box is closed
  engine.join();
  EXPECT_TRUE(engineDone.load());
  QApplication::processEvents();
  EXPECT_EQ(watcher.boxes, 1);
  EXPECT_EQ(OpenMessageBoxes(), 0);
}

// An effect-list event while the engine's box is open: no second box at once, and the event's
// own box once the engine's has been closed.
TEST(EffectFileMessageBox, AskedOnTheGuiThreadWhileTheEnginesBoxIsOpenItFollowsThatOne) {
  App();
  LanguageTexts texts;
  EffectFileMessageBox message(texts);
  std::atomic<bool> engineDone{false};
  bool eventReturned = false;
  BoxWatcher watcher([&](QMessageBox& box) {
    if (!eventReturned) {
      message.Show();  // the event, on the GUI thread
      eventReturned = true;
      EXPECT_EQ(OpenMessageBoxes(), 1) << "never two boxes at once";
    } else {
      // The engine thread, woken when its box closed, goes on without waiting for this box;
      // it may not have run yet when this box shows.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!engineDone.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      EXPECT_TRUE(engineDone.load()) << "the event's box follows the engine's";
      EXPECT_EQ(box.text(), QString::fromUtf8("Файл (*.sdu) не прочитан"));
    }
    box.button(QMessageBox::Ok)->click();
  });
  std::thread engine([&] {
    message.Show();
    message.WaitWhileShown();
    engineDone = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((watcher.boxes < 2 || OpenMessageBoxes() > 0) && std::chrono::steady_clock::now() < deadline)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  engine.join();
  EXPECT_TRUE(eventReturned);
  EXPECT_EQ(watcher.boxes, 2);
  EXPECT_EQ(OpenMessageBoxes(), 0);
}

}  // namespace
}  // namespace glimmora
