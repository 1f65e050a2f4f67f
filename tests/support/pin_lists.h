// The pin lists of a store set up the way most engine tests and benchmarks want them.
#pragma once

#include "core/control_store.h"

namespace glimmora::testing {

// Gives each pin list the items "0" (no channel) to "18" and sets pin p to channel p.
void MapEachPinToItsChannel(ControlStore& store);

}  // namespace glimmora::testing
