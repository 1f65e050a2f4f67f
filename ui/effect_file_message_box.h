// The effect-file error message of the program: caption "ac56" and text "ac57" of the
// language in force, an OK button and the error icon, always shown on the GUI thread and
// never two at once.
//
// Asked for on the GUI thread (a command), the box is modal: Show returns when it has been
// closed. Asked for on another thread (the engine's random choice, a hotkey), the box is
// queued to the GUI thread and Show returns; the asking thread then waits in WaitWhileShown
// until that box has been closed. That box blocks only the thread that asked, as a message of
// the engine thread does: the window and the tray menu stay usable meanwhile, so the user can
// choose another effect or end the program although the engine stands still. While a box is
// open there is never a second one: a request from another thread is answered by the closing
// of the open box; a request on the GUI thread (an effect-list event) returns at once and has
// its box shown, without blocking, once the open one has been closed, so that every event
// shows the message. When the program ends first, a queued box is never shown and the
// waiting thread is let go by its stop request (the engine's, at exit).
//
// Thread: made on the GUI thread; Show and WaitWhileShown from any thread; the boxes on the
// GUI thread.
#pragma once

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "engine/effect_file_message.h"

class QMessageBox;

namespace glimmora {

class LanguageTexts;

class EffectFileMessageBox : public QObject, public EffectFileMessage {
  Q_OBJECT

 public:
  explicit EffectFileMessageBox(const LanguageTexts& texts) : texts_(texts) {}

  void Show() override;
  using EffectFileMessage::WaitWhileShown;
  void WaitWhileShown(std::stop_token stop) override;

 private:
  // GUI thread: shows a box without blocking, unless one is open. Queued by name, so that the
  // hand-over between the threads stays inside Qt.
  Q_INVOKABLE void ShowQueued();
  // Marks a box open; false when one is open already.
  bool Open();
  // GUI thread: marks the box closed, and queues the box of a GUI request that came meanwhile.
  void Closed();
  QMessageBox* MakeBox();

  const LanguageTexts& texts_;
  std::mutex mutex_;
  std::condition_variable_any closedSignal_;
  bool open_ = false;              // a box is on the screen; guarded by mutex_
  bool queued_ = false;            // a box is queued to the GUI thread; guarded by mutex_
  bool follows_ = false;           // a GUI request waits for the open box; guarded by mutex_
  std::uint64_t closedCount_ = 0;  // boxes closed so far; guarded by mutex_
  std::uint64_t waitUntil_ = 0;    // closedCount_ a waiting thread waits for; guarded by mutex_
};

}  // namespace glimmora
