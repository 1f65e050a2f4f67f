// The effect-file error message of the program: caption "ac56" and text "ac57" of the
// language in force, an OK button and the error icon, always shown on the GUI thread and
// never two at once.
//
// Asked for on the GUI thread, the box is shown at once and Show returns when it has been
// closed; while a box is already open, Show returns at once (the open box says the same).
// Asked for on another thread (the engine's random choice, a hotkey), the box is queued to
// the GUI thread and Show returns; the asking thread then waits in WaitWhileShown until that
// box, or the one already open, has been closed. When the program ends first, the queued box
// is never shown and the waiting thread ends with the process.
//
// Thread: made on the GUI thread; Show and WaitWhileShown from any thread; the box itself on
// the GUI thread.
#pragma once

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "engine/effect_file_message.h"

namespace glimmora {

class LanguageTexts;

class EffectFileMessageBox : public QObject, public EffectFileMessage {
  Q_OBJECT

 public:
  explicit EffectFileMessageBox(const LanguageTexts& texts) : texts_(texts) {}

  void Show() override;
  void WaitWhileShown() override;

 private:
  // GUI thread: shows the box unless one is open, and counts it closed. Queued by name, so
  // that the hand-over between the threads stays inside Qt.
  Q_INVOKABLE void ShowOnGuiThread();
  void RunBox();

  const LanguageTexts& texts_;
  std::mutex mutex_;
  std::condition_variable closedSignal_;
  bool open_ = false;              // a box is on the screen; guarded by mutex_
  bool queued_ = false;            // a box is queued to the GUI thread; guarded by mutex_
  std::uint64_t closedCount_ = 0;  // boxes closed so far; guarded by mutex_
  std::uint64_t waitUntil_ = 0;    // closedCount_ a waiting thread waits for; guarded by mutex_
};

}  // namespace glimmora
