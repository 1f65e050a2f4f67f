// What the DMX device has sent, per channel: it lets a frame's DMX changes through in their
// order, each plain value (an effect line's, a level meter's) always, and a band level's value
// (OutputFrame::SetDmxLevel) only when its level differs from the last level sent on the
// channel or when a plain value has been sent on the channel since. At first every channel
// counts as having had level 0.
//
// Thread: used by one thread at a time (the thread that sends to the DMX device).
#pragma once

#include <array>

#include "engine/output_frame.h"

namespace glimmora {

class DmxShadow {
 public:
  static constexpr int kChannels = OutputFrame::kMaxDmxChanges;

  // The changes of `frame` that go out, in their order, into `out`; returns their count.
  int Pass(const OutputFrame& frame, std::array<DmxChange, OutputFrame::kMaxDmxChanges>& out);

 private:
  // Per channel 0..kChannels-1: the last level sent, or NaN after a plain value (NaN differs
  // from every level).
  std::array<float, kChannels> lastLevel_{};
};

}  // namespace glimmora
