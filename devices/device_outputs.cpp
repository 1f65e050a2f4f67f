#include "devices/device_outputs.h"

#include "core/process_state.h"
#include "devices/dmx_library.h"
#include "devices/keyboard_leds.h"
#include "devices/port_library.h"
#include "devices/shutdown_outputs.h"
#include "devices/usb_link.h"

namespace glimmora {

DeviceOutputs::DeviceOutputs(const ProcessState& state, UsbLink& usb, PortLibrary& port, KeyboardLeds& keyboard,
                             DmxLibrary& dmx)
    : state_(state),
      usb_(usb),
      port_(port),
      keyboard_(keyboard),
      dmx_(dmx),
      usbSender_([&usb](const UsbPass& pass) { usb.SendUsbPass(pass.c, pass.b, pass.d, pass.brightness); },
                 // A pass replaced before it went out still hands on its brightness.
                 [](const UsbPass& older, UsbPass newer) {
                   if (!newer.brightness) newer.brightness = older.brightness;
                   return newer;
                 }) {}

bool DeviceOutputs::Paused() const { return state_.OutputsPaused.load() != 0; }

void DeviceOutputs::SendUsbPass(int portByteC, int portByteB, int portByteD, std::optional<UsbBrightness> brightness) {
  std::lock_guard lock(pausedWrites_);
  if (!Paused()) usbSender_.Post({portByteC, portByteB, portByteD, brightness});
}

void DeviceOutputs::WriteLptPort(int port, int value) {
  std::lock_guard lock(pausedWrites_);
  if (!Paused()) port_.WriteLptPort(port, value);
}

void DeviceOutputs::SetKeyboardLed(char key, int on) {
  std::lock_guard lock(pausedWrites_);
  if (!Paused()) keyboard_.SetKeyboardLed(key, on);
}

void DeviceOutputs::SetDmxChannel(int channel, int value) {
  std::lock_guard lock(pausedWrites_);
  if (!Paused()) dmx_.SetDmxChannel(channel, value);
}

void DeviceOutputs::SwitchOutputsOff() {
  // The bytes posted before the pause go out first; waiting for them outside the lock keeps
  // a hung controller from holding up the engine's other (dropped) writes meanwhile.
  usbSender_.Stop();
  std::lock_guard lock(pausedWrites_);
  glimmora::SwitchOutputsOff(usb_, port_, dmx_);
}

}  // namespace glimmora
