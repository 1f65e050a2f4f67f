// The parallel port's wiring: channels 4..11 set data bits 0..7 (register 888); channels 12,
// 13 and 15 clear control bits 0, 1 and 3 (the port inverts them) and channel 14 sets bit 2
// (register 890). A channel counts once it has been switched on during the pass.
//
// Thread: a pure function.
#pragma once

#include <cstdint>

namespace glimmora {

struct LptRegisters {
  int data;     // register 888
  int control;  // register 890
};

// The registers with the channels of `switchedOn` (bit k: channel k) lit; with none, the
// all-off values 0 and 11.
LptRegisters LptRegistersOf(std::uint32_t switchedOn);

}  // namespace glimmora
