/*
 * Each pin list gets the items "0" up to kChannelCount in order, so state p selects the item named
 * p, that is channel p.
 */
#include "tests/support/pin_lists.h"

#include <string>

#include "core/control_ids.h"

namespace glimmora::testing {

void MapEachPinToItsChannel(ControlStore& store) {
  for (int pin = 1; pin <= kChannelCount; ++pin) {
    for (int item = 0; item <= kChannelCount; ++item) store.AddItem(PinComboId(pin), std::to_string(item));
    store.SetState(PinComboId(pin), pin);
  }
}

}  // namespace glimmora::testing
