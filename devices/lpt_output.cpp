#include "devices/lpt_output.h"

#include "devices/port_library.h"

namespace glimmora {

void LptOutput::Send(const OutputFrame& frame) {
  if (!frame.lpt) return;
  port_.WriteLptPort(kLptDataPort, frame.lpt->data);
  port_.WriteLptPort(kLptControlPort, frame.lpt->control);
}

void LptOutput::SwitchOff() {
  port_.WriteLptPort(kLptDataPort, kLptDataIdle);
  port_.WriteLptPort(kLptControlPort, kLptControlIdle);
  port_.Unload();
}

bool LptOutput::Ready() const { return port_.PortPresent(); }

}  // namespace glimmora
