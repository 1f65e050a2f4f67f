#include "app/lights_off.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "app/exit_signals.h"
#include "app/single_instance.h"
#include "core/process_state.h"
#include "devices/dmx_library.h"
#include "devices/dmx_output.h"
#include "devices/lpt_output.h"
#include "devices/platform/hidapi_transport.h"
#include "devices/port_library.h"
#include "devices/usb_link.h"
#include "devices/usb_output.h"
#include "settings/settings_file.h"

namespace glimmora {
namespace {

// The directory of the program's own file, with its trailing separator: the libraries lie there.
std::string ProgramDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("./") : program.parent_path().string() + "/";
}

}  // namespace

int SwitchLightsOff() {
  ArmShutdownWatchdog();
  // The instance lock, held until this process ends, makes a program that starts meanwhile
  // wait for it rather than find the parallel port claimed. When another process holds the
  // lock (a running program, perhaps still starting, or another lights-off run) the port is
  // left to it.
  const bool portIsOurs = AcquireSingleInstance(InstanceDirectory());
  ProcessState state;
  ReadStartupSettings(state);
  const std::string directory = ProgramDirectory();

  HidapiTransport hid;
  UsbLink usb(state, hid);
  usb.UsbCheck();
  UsbOutput(usb).SwitchOff();

  if (portIsOurs) {
    // Claimed here and released at the end of this block.
    PortLibrary port(directory);
    port.Load();
    LptOutput(port).SwitchOff();
  }

  DmxLibrary dmx(directory);
  dmx.Load();
  DmxOutput(dmx).SwitchOff();
  dmx.Unload();
  return 0;
}

}  // namespace glimmora
