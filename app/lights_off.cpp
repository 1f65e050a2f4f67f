#include "app/lights_off.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "app/exit_signals.h"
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
  ProcessState state;
  ReadStartupSettings(state);
  const std::string directory = ProgramDirectory();

  HidapiTransport hid;
  UsbLink usb(state, hid);
  usb.UsbCheck();
  PortLibrary port(directory);
  port.Load();
  DmxLibrary dmx(directory);
  dmx.Load();

  UsbOutput(usb).SwitchOff();
  LptOutput(port).SwitchOff();
  DmxOutput(dmx).SwitchOff();
  dmx.Unload();
  return 0;
}

}  // namespace glimmora
