// The global hotkeys, polled once per engine pass: Shift+Alt+F6 selects the next preset,
// Shift+Alt+F7 the next light-music mode (the last wraps to the first), Shift+Alt+F8 the next
// effect (the last item wraps to the first). Each does what a selection in its list does,
// without the list's selection event; F8 loads the new item's effect, so the lights change at
// once.
//
// A combination acts once per press, in the pass that follows it: held on, it acts no more;
// presses that began and ended since the last pass each act once. Several combinations
// pressed since the last pass act in the order F6, F7, F8 (each as often as it was pressed).
//
// Thread: the engine thread.
#pragma once

#include "engine/list_selections.h"
#include "engine/pass_hotkeys.h"
#include "hotkeys/hotkey_keys.h"

namespace glimmora {

struct ProcessState;
class ControlStore;

class Hotkeys : public PassHotkeys {
 public:
  Hotkeys(ProcessState& state, ControlStore& store, HotkeyKeys& keys, SelectionOperations& ops);

  void Step() override;

 private:
  void NextPreset();
  void NextMode();
  void NextEffect();

  ProcessState& state_;
  ControlStore& store_;
  HotkeyKeys& keys_;
  SelectionOperations& ops_;
};

}  // namespace glimmora
