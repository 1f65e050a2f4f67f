// The USB controller link against a scripted HID transport: command bytes and report
// framing, presence checks with the status label, brightness and step after start-up and
// replugging, shutdown bytes, device matching, and handle replacement while the engine
// thread writes.
#include "devices/usb_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/usb_status.h"
#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/process_state.h"
#include "devices/dmx_library.h"
#include "devices/hid_access.h"
#include "devices/port_library.h"
#include "devices/usb_output.h"
#include "engine/usb_brightness.h"
#include "tests/doubles/fake_hid_transport.h"

namespace glimmora {
namespace {

using Commands = std::vector<int>;

// The fixture copies these ids into ProcessState. kOther differs in both ids, and the tests check
// that it never receives a report.
constexpr int kVid = 0x16C0;
constexpr int kPid = 0x05DF;
const HidDeviceRecord kController{"/dev/hidraw3", kVid, kPid, 0x0100};
const HidDeviceRecord kOther{"/dev/hidraw0", 0x046D, 0xC52B, 0x1200};

// Each test gets a fresh state, store and scripted transport. link is declared last so that it is
// built after the state and transport it is given.
class UsbLinkTest : public testing::Test {
 protected:
  UsbLinkTest() {
    state.UsbVendorId = kVid;
    state.UsbProductId = kPid;
  }

  // The engine's side of a pass and the program's side of a check.
  void Pass() { link.SendUsbPass(0, 64, 128, TakeUsbBrightness(state, store)); }
  void Check() { CheckUsbAndShowStatus(link, store); }
  // Returns the command bytes written to one device path, in order; the device defaults to the
  // controller.
  Commands Sent(const HidDeviceRecord& device = kController) const { return transport.Commands(device.path); }

  ProcessState state;
  ControlStore store;
  FakeHidTransport transport;
  UsbLink link{state, transport};
};

TEST_F(UsbLinkTest, BrightnessAndStepCommandBytes) {
  struct Case {
    int brightness, step;
    Commands expected;
  };
  // Each case's last three bytes are 192 + brightness, 208 + (step & 15) and 224 + (step >> 4).
  // For brightness 3 and step 40 that gives 195, 216 (40 & 15 = 8) and 226 (40 >> 4 = 2).
  const Case cases[] = {
      {0, 0, {0, 64, 128, 192, 208, 224}},
      {15, 255, {0, 64, 128, 207, 223, 239}},
      {3, 40, {0, 64, 128, 195, 216, 226}},
  };
  transport.Attach(kController);
  // The check must run first, because only a check opens the controller; without it a pass has
  // nothing to write to.
  Check();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "brightness " << c.brightness << " step " << c.step);
    // Reports are cleared for each case so that each comparison sees only that pass's bytes.
    transport.ClearReports();
    store.SetState(BrightBar, c.brightness);
    store.SetState(StepBar, c.step);
    // A pass adds the brightness and step bytes only while BrightnessDirty is set, and it clears
    // the flag, so each case sets it again.
    state.BrightnessDirty = 1;
    Pass();
    EXPECT_EQ(Sent(), c.expected);
    EXPECT_EQ(state.BrightnessDirty.load(), 0);
  }
  // Every report is two bytes: a zero followed by the command byte.
  for (const auto& report : transport.Reports(kController.path)) {
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0], 0);
  }
}

TEST_F(UsbLinkTest, CommandKeepsTheLowEightBits) {
  transport.Attach(kController);
  Check();
  link.SendUsbCommand(63);
  // 0x100 + 191 is 447; only its low eight bits, 191, reach the device.
  link.SendUsbCommand(0x100 + 191);
  EXPECT_EQ(Sent(), (Commands{63, 191}));
}

TEST_F(UsbLinkTest, ControllerAttachedAtStartUpGetsBrightnessAndStepInTheFirstPass) {
  // kOther is attached first, so the scan must choose by ids rather than by order.
  transport.Attach(kOther);
  transport.Attach(kController);
  state.BrightnessDirty = 1;  // set by start-up before the first check
  Check();
  EXPECT_EQ(store.Text(UsbStatusLabel), "USBON");
  EXPECT_EQ(store.TextColour(UsbStatusLabel), kUsbOnColour);

  link.SendUsbPass(5, 64 + 9, 128 + 33, TakeUsbBrightness(state, store));
  // The first three arguments go out unchanged. The last three bytes assume the store starts with
  // BrightBar 11 and StepBar 40, which gives 203, 216 and 226.
  EXPECT_EQ(Sent(), (Commands{5, 73, 161, 192 + 11, 208 + (40 & 15), 224 + (40 >> 4)}));
  transport.ClearReports();
  // The first pass used up BrightnessDirty, so this pass sends only the three plain bytes.
  Pass();
  EXPECT_EQ(Sent(), (Commands{0, 64, 128}));
  EXPECT_TRUE(transport.Reports(kOther.path).empty());
}

TEST_F(UsbLinkTest, ControllerAttachedLaterGetsBrightnessOnlyWhenABarMoves) {
  state.BrightnessDirty = 1;
  Check();
  EXPECT_EQ(store.Text(UsbStatusLabel), "USBOFF");
  Pass();  // nothing to write to, but the flag is used up
  EXPECT_EQ(state.BrightnessDirty.load(), 0);

  // The pass above cleared the flag even with no device, so attaching the controller later does
  // not resend brightness; only a new BrightnessDirty does.
  transport.Attach(kController);
  Check();
  EXPECT_EQ(store.Text(UsbStatusLabel), "USBON");
  Pass();
  EXPECT_EQ(Sent(), (Commands{0, 64, 128}));

  transport.ClearReports();
  state.BrightnessDirty = 1;  // the user moved BrightBar
  Pass();
  EXPECT_EQ(Sent(), (Commands{0, 64, 128, 203, 216, 226}));
}

TEST_F(UsbLinkTest, UnplugAndReplugWithinOneCheckEach) {
  transport.Attach(kController);
  Check();
  Pass();

  transport.Detach(kController.path);
  Check();
  EXPECT_EQ(store.Text(UsbStatusLabel), "USBOFF");
  EXPECT_EQ(store.TextColour(UsbStatusLabel), kUsbOffColour);
  EXPECT_EQ(state.UsbWasOff.load(), 1);
  EXPECT_EQ(transport.OpenHandles(), 0);
  EXPECT_FALSE(link.Connected());

  transport.ClearReports();
  transport.Attach(kController);
  Check();
  EXPECT_EQ(store.Text(UsbStatusLabel), "USBON");
  // Reappearing after UsbWasOff sets BrightnessDirty again, so the first pass after replugging
  // resends brightness and step.
  EXPECT_EQ(state.BrightnessDirty.load(), 1);
  EXPECT_EQ(state.UsbWasOff.load(), 0);
  Pass();
  EXPECT_EQ(Sent(), (Commands{0, 64, 128, 203, 216, 226}));
  // One open per appearance: repeated checks with the same result change nothing.
  Check();
  Check();
  // The two opens are one per attach, and one handle is left open.
  EXPECT_EQ(transport.OpenCount(), 2);
  EXPECT_EQ(transport.OpenHandles(), 1);
}

TEST_F(UsbLinkTest, ShutdownBytesOnlyWhileConnected) {
  UsbOutput usb(link, store);
  transport.Attach(kController);
  Check();
  // SwitchOff writes the three plain bytes only while the link holds an open controller.
  usb.SwitchOff();
  EXPECT_EQ(Sent(), (Commands{0, 64, 128}));

  transport.Detach(kController.path);
  Check();
  transport.ClearReports();
  transport.Attach(kController);  // plugged in, but not yet seen by a check
  usb.SwitchOff();
  // Only a check opens a device, so a controller that is attached but not yet checked gets
  // nothing.
  EXPECT_TRUE(Sent().empty());
}

TEST_F(UsbLinkTest, OnlyTheFirstOfTwoMatchingControllersIsUsed) {
  // Both devices match the ids. The check uses the first in enumeration order, and the second gets
  // no report.
  const HidDeviceRecord second{"/dev/hidraw7", kVid, kPid, 0x0200};
  transport.Attach(kController);
  transport.Attach(second);
  Check();
  Pass();
  EXPECT_EQ(Sent(), (Commands{0, 64, 128}));
  EXPECT_TRUE(transport.Reports(second.path).empty());
}

TEST_F(UsbLinkTest, ControllerThatCannotBeOpenedShowsUsbOnAndIsNotRetried) {
  transport.Attach(kController);
  transport.SetOpenable(kController.path, false);
  Check();
  // The device is present, so the label reads USBON even though opening it failed. The open is
  // tried once per appearance, not on every check.
  EXPECT_EQ(store.Text(UsbStatusLabel), "USBON");
  Check();
  Check();
  EXPECT_EQ(transport.OpenAttempts(), 1);
  transport.SetOpenable(kController.path, true);
  state.BrightnessDirty = 1;
  // Making the device openable now changes nothing until it reappears: the pass writes nothing,
  // yet it still clears BrightnessDirty.
  Pass();
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(state.BrightnessDirty.load(), 0);
}

TEST_F(UsbLinkTest, MissingIdsFindNothing) {
  // With both ids zero the scan matches nothing, not even an attached device, and no open is
  // tried.
  state.UsbVendorId = 0;
  state.UsbProductId = 0;
  transport.Attach(kController);
  Check();
  EXPECT_EQ(store.Text(UsbStatusLabel), "USBOFF");
  EXPECT_EQ(transport.OpenAttempts(), 0);
}

TEST_F(UsbLinkTest, NoWriteUsesAClosedHandleWhileTheControllerComesAndGoes) {
  transport.Attach(kController);
  Check();
  std::atomic<bool> stop{false};
  // The engine thread keeps passing while the main thread detaches and reattaches the controller
  // 300 times. The transport counts any write made to a handle after it was closed.
  std::thread engine([&] {
    while (!stop) Pass();
  });
  for (int i = 0; i < 300; ++i) {
    transport.Detach(kController.path);
    Check();
    transport.Attach(kController);
    Check();
  }
  stop = true;
  engine.join();
  EXPECT_EQ(transport.ClosedHandleWrites(), 0);
  EXPECT_EQ(transport.OpenHandles(), 1);
}

// The matching rules of the device scan, on scripted enumeration records.
TEST(HidAccessTest, MatchingRules) {
  FakeHidTransport transport;
  transport.Attach({"/dev/hidraw0", 0x046D, 0xC52B, 0x1200});
  transport.Attach({"/dev/hidraw1", kVid, kPid, 0x0100});
  transport.Attach({"/dev/hidraw2", kVid, kPid, 0x0200});
  struct Case {
    int product, vendor, version, index;
    const char* opened;  // null: nothing found
  };
  // Arguments go product first, then vendor. Version -1 accepts any release, and index picks the
  // nth match. Adding 0x10000 and 0x30000 leaves the low 16 bits as kPid and kVid. Version 0x0200
  // keeps only hidraw2.
  const Case cases[] = {
      {kPid, kVid, -1, 0, "/dev/hidraw1"},
      {kPid, kVid, -1, 1, "/dev/hidraw2"},
      {kPid, kVid, -1, 2, nullptr},
      {kPid + 0x10000, kVid + 0x30000, -1, 0, "/dev/hidraw1"},  // only 16 bits compared
      {kPid, kVid, 0x0200, 0, "/dev/hidraw2"},
      {kPid, kVid, 0x0300, 0, nullptr},
      {kVid, kPid, -1, 0, nullptr},  // ids swapped
      {0, 0, -1, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.product << " " << c.vendor << " " << c.version << " " << c.index);
    EXPECT_EQ(HidIsPresent(transport, c.product, c.vendor, c.version, c.index), c.opened != nullptr);
    // Reports are cleared so that Commands(c.opened) sees only this case's write.
    transport.ClearReports();
    const HidHandle handle = HidOpen(transport, c.product, c.vendor, c.version, c.index);
    ASSERT_EQ(handle != nullptr, c.opened != nullptr);
    if (handle == nullptr) continue;
    const std::uint8_t report[2] = {0, 7};
    // HidWrite returns the number of bytes written, 2. The leading zero is not recorded as a
    // command, so the device records only 7.
    EXPECT_EQ(HidWrite(transport, handle, report, 2), 2);
    EXPECT_EQ(transport.Commands(c.opened), (Commands{7}));
    HidClose(transport, handle);
    EXPECT_EQ(transport.OpenHandles(), 0) << "the other opened devices are closed too";
  }
}

TEST(HidAccessTest, UnopenableMatchIsSkippedWhenOpening) {
  FakeHidTransport transport;
  transport.Attach({"/dev/hidraw1", kVid, kPid, 0});
  transport.Attach({"/dev/hidraw2", kVid, kPid, 0});
  transport.SetOpenable("/dev/hidraw1", false);
  // hidraw1 cannot be opened, so index 0 falls through to hidraw2 instead of failing.
  const HidHandle handle = HidOpen(transport, kPid, kVid, -1, 0);
  const std::uint8_t report[2] = {0, 9};
  EXPECT_EQ(HidWrite(transport, handle, report, 2), 2);
  EXPECT_EQ(transport.Commands("/dev/hidraw2"), (Commands{9}));
  HidClose(transport, handle);
  // Closing a null handle is part of the test and must not fail.
  HidClose(transport, nullptr);
}

}  // namespace
}  // namespace glimmora
