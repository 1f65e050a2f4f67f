#include "app/lights_off.h"

#include <string>

#include "app/exit_signals.h"
#include "app/single_instance.h"
#include "core/control_store.h"
#include "core/process_state.h"
#include "core/program_file.h"
#include "devices/dmx_library.h"
#include "devices/platform/hidapi_transport.h"
#include "devices/port_library.h"
#include "devices/program_devices.h"
#include "devices/usb_link.h"
#include "settings/settings_file.h"

namespace glimmora {

int SwitchLightsOff() {
  ArmShutdownWatchdog();
  // The instance lock, held until this process ends, makes a program that starts meanwhile
  // wait for it rather than find the parallel port claimed. When another process holds the
  // lock (a running program, perhaps still starting, or another lights-off run) the port is
  // left to it.
  const bool portIsOurs = AcquireSingleInstance(InstanceDirectory());
  ProcessState state;
  ReadStartupSettings(state);
  const ControlStore options;                               // the all-off values read no option
  const std::string directory = RunningProgramDirectory();  // the libraries lie there

  HidapiTransport hid;
  UsbLink usb(state, hid);
  usb.UsbCheck();
  PortLibrary port(directory);
  if (portIsOurs) port.Load();
  DmxLibrary dmx(directory);
  dmx.Load();

  // The lock-key LEDs are the running program's to restore; the port is switched off only
  // when it is ours.
  for (const auto& device : ProgramDevices(options, {&usb, portIsOurs ? &port : nullptr, nullptr, &dmx}))
    device->SwitchOff();
  port.Unload();
  dmx.Unload();
  return 0;
}

}  // namespace glimmora
