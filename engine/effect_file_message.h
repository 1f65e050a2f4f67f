// The effect-file error message (caption "ac56", text "ac57", an OK button and the error
// icon), shown when an effect is loaded while the effect file could not be read. The program
// shows it on the GUI thread (ui/effect_file_message_box.h); tests count it.
//
// Thread: Show from any thread; WaitWhileShown from the thread that asked, outside any lock.
#pragma once

#include <stop_token>

namespace glimmora {

class EffectFileMessage {
 public:
  virtual ~EffectFileMessage() = default;
  // On the GUI thread: shows the message and returns once it has been closed. On another
  // thread: asks for it and returns at once; that thread then calls WaitWhileShown.
  virtual void Show() = 0;
  // Returns once the message this thread asked for has been closed (at once when it asked
  // for none), or once a stop is requested through `stop`. The engine calls it after each
  // pass, so that it stands still meanwhile without holding its pass open.
  virtual void WaitWhileShown(std::stop_token stop) = 0;
  void WaitWhileShown() { WaitWhileShown(std::stop_token()); }
};

}  // namespace glimmora
