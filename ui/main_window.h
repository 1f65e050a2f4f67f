// The main window: Qt widgets that mirror the control store and turn user input into
// Events for an event sink. Every control of MainWindowControls() is built in creation
// order; store changes arrive through the store's change notifier, are queued to the GUI
// thread, and only the changed widgets are updated (with their signals blocked, so a
// mirrored change never comes back as user input).
//
// Thread: main (GUI) thread only, except that the store may be changed from any thread.
#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/control_store.h"
#include "ui/event.h"

namespace glimmora {

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  using EventSink = std::function<void(const Event&)>;

  MainWindow(ControlStore& store, EventSink sink);
  ~MainWindow() override;

  // False where the window system places windows itself (Wayland): a position can neither
  // be given to a window nor read back there, so none is applied and none is reported.
  static bool PositionsApply();

  // Shows the window and brings it back from the minimised state. A window that would be
  // out of reach is first moved onto the nearest screen (ui/screen_placement.h).
  void ShowAndRestore();
  void Hide();
  // Top-left corner of the frame on the screen. While the window stands where it was put to
  // be reachable, this is still the position it was given, so that what is saved stays as
  // it was until the user moves the window; that move also ends the placement.
  QPoint OuterPosition() const;
  int ClientWidth() const;
  // Fixed client size; the frame's top-left corner stays where it is.
  void SetClientSize(int width, int height);

  // The widget of a control, or nullptr.
  QWidget* Control(int id) const;

  // Mirrors every control whose state changed in the store. Invokable by name, so that the
  // store's notifier on another thread queues it without data of ours crossing threads.
  // Once Hide has put the window in the tray the store's changes no longer wake the GUI; they
  // are mirrored all at once when the window shows again.
  Q_INVOKABLE void ApplyStoreChanges();

 protected:
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Build();
  void FollowStore();
  void Mirror(int id);
  void Send(EventKind kind, int number = 0, int type = 0);
  void PlaceOnAScreen();

  ControlStore& store_;
  EventSink sink_;
  std::vector<QWidget*> widgets_;  // indexed by control id
  // Set while the window stands where PlaceOnAScreen put it: that position and the one the
  // window had been given.
  struct Placement {
    QPoint placedAt;
    QPoint given;
  };
  std::optional<Placement> placement_;
};

}  // namespace glimmora
