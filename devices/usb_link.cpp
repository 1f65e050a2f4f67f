#include "devices/usb_link.h"

#include "core/process_state.h"
#include "devices/hid_access.h"

namespace glimmora {

namespace {
constexpr int kAnyVersion = -1;
constexpr int kFirstMatch = 0;
}  // namespace

UsbLink::UsbLink(ProcessState& state, HidTransport& transport) : state_(state), transport_(transport) {}

UsbLink::~UsbLink() {
  std::lock_guard lock(mutex_);
  HidClose(transport_, handle_);
  handle_ = nullptr;
}

void UsbLink::SendUsbCommand(int value) {
  std::lock_guard lock(mutex_);
  report_[0] = 0;
  report_[1] = static_cast<std::uint8_t>(value & 0xFF);
  if (handle_ != nullptr) HidWrite(transport_, handle_, report_, 2);
}

bool UsbLink::UsbCheck() {
  const int present =
      HidIsPresent(transport_, state_.UsbProductId, state_.UsbVendorId, kAnyVersion, kFirstMatch) ? 1 : 0;
  if (present == state_.UsbPresent.load()) return false;
  state_.UsbPresent.store(present);
  // The scan and open run outside the lock so the engine's writes are not held up; only
  // the swap is locked, and the old handle is closed once no write can reach it. A handle
  // is open only while present, so the two are never both open.
  HidHandle fresh =
      present ? HidOpen(transport_, state_.UsbProductId, state_.UsbVendorId, kAnyVersion, kFirstMatch) : nullptr;
  HidHandle old = nullptr;
  {
    std::lock_guard lock(mutex_);
    old = handle_;
    handle_ = fresh;
  }
  HidClose(transport_, old);
  if (present) {
    if (state_.UsbWasOff.load() == 1) {
      state_.BrightnessDirty.store(1);
      state_.UsbWasOff.store(0);
    }
  } else {
    state_.UsbWasOff.store(1);
  }
  return true;
}

bool UsbLink::Present() const { return state_.UsbPresent.load() != 0; }

void UsbLink::SendUsbPass(int portByteC, int portByteB, int portByteD, std::optional<UsbBrightness> brightness) {
  SendUsbCommand(portByteC);
  SendUsbCommand(portByteB);
  SendUsbCommand(portByteD);
  if (brightness) {
    SendUsbCommand(192 + brightness->brightness);
    SendUsbCommand(208 + (brightness->step & 15));
    SendUsbCommand(224 + (brightness->step >> 4));
  }
}

bool UsbLink::Connected() const {
  std::lock_guard lock(mutex_);
  return handle_ != nullptr;
}

}  // namespace glimmora
