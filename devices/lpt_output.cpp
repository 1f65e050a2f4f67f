#include "devices/lpt_output.h"

#include "core/control_ids.h"
#include "core/control_store.h"
#include "devices/lpt_registers.h"
#include "devices/port_library.h"

namespace glimmora {

void LptOutput::Send(const OutputFrame& frame) {
  if (!frame.lamps) return;
  const LptRegisters registers = LptRegistersOf(store_.State(LptToggle) == 1 ? frame.lamps->switchedOn : 0);
  port_.WriteLptPort(kLptDataPort, registers.data);
  port_.WriteLptPort(kLptControlPort, registers.control);
}

void LptOutput::SwitchOff() {
  port_.WriteLptPort(kLptDataPort, kLptDataIdle);
  port_.WriteLptPort(kLptControlPort, kLptControlIdle);
  port_.Unload();
}

bool LptOutput::Ready() const { return port_.PortPresent(); }

}  // namespace glimmora
