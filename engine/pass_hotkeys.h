// The global hotkeys as the engine pass sees them: stepped once at the end of every pass, after
// the pass's frame went out, so a combination pressed since the last pass acts now
// (hotkeys/hotkeys.h reads the keys and selects the list items).
//
// Thread: the engine thread, inside the pass lock.
#pragma once

namespace glimmora {

class PassHotkeys {
 public:
  virtual ~PassHotkeys() = default;

  virtual void Step() = 0;
};

}  // namespace glimmora
