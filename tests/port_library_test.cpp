// The port library loader against a stand-in library that records its Out32 calls: the
// writes arrive in order with their raw values, shutdown writes the idle values and then
// unloads with no engine write after it, a port that hangs holds up no pass, and a missing
// library makes writes do nothing.
#include "devices/port_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "app/engine_selection_operations.h"
#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/process_state.h"
#include "devices/dmx_library.h"
#include "devices/frame_fan_out.h"
#include "devices/usb_link.h"
#include "engine/engine_loop.h"
#include "hotkeys/hotkeys.h"
#include "tests/doubles/engine_rig.h"
#include "tests/doubles/fake_capture.h"
#include "tests/doubles/fake_hid_transport.h"
#include "tests/doubles/scripted_hotkey_keys.h"
#include "tests/doubles/scripted_lock_keys.h"

namespace glimmora {
namespace {

using Writes = std::vector<std::pair<int, int>>;

const std::string kRecordingDir = GLIMMORA_BINARY_DIR "/tests/recording_port/";

// A frame whose lamps show the channels `on` (the USB controller, pin p sending channel p)
// and whose pass switched the channels `switchedOn` on (the parallel port, with LptToggle on).
OutputFrame LampsFrame(std::initializer_list<int> on, std::initializer_list<int> switchedOn) {
  OutputFrame frame;
  frame.lamps = LampFrame{};
  for (int channel : on) frame.lamps->on[channel] = 1;
  for (int channel : switchedOn) frame.lamps->switchedOn |= 1u << channel;
  return frame;
}

class PortLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    // The test's own reference keeps the stand-in (and its records) loaded across Unload.
    recorder_ = dlopen((kRecordingDir + kPortLibraryFileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(recorder_, nullptr) << dlerror();
    recorded_ = reinterpret_cast<int (*)(int*, int)>(dlsym(recorder_, "RecordedOut32"));
    ASSERT_NE(recorded_, nullptr);
    hold_ = reinterpret_cast<void (*)()>(dlsym(recorder_, "HoldOut32"));
    awaitHeld_ = reinterpret_cast<void (*)()>(dlsym(recorder_, "AwaitHeldOut32"));
    release_ = reinterpret_cast<void (*)()>(dlsym(recorder_, "ReleaseOut32"));
    ASSERT_TRUE(hold_ != nullptr && awaitHeld_ != nullptr && release_ != nullptr);
    Recorded();
  }
  void TearDown() override {
    if (recorder_ != nullptr) dlclose(recorder_);
  }

  Writes Recorded() {
    int raw[2 * 64];
    const int count = recorded_(raw, 64);
    Writes writes;
    for (int i = 0; i < count && i < 64; ++i) writes.emplace_back(raw[2 * i], raw[2 * i + 1]);
    return writes;
  }

  void* recorder_ = nullptr;
  int (*recorded_)(int*, int) = nullptr;
  void (*hold_)() = nullptr;       // the next Out32 hangs ...
  void (*awaitHeld_)() = nullptr;  // ... which this waits for ...
  void (*release_)() = nullptr;    // ... until this lets it go
};

TEST_F(PortLibraryTest, WritesArriveInOrderWithRawValues) {
  PortLibrary port(kRecordingDir);
  ASSERT_TRUE(port.Load());
  ProcessState state;
  ControlStore store;
  FakeHidTransport transport;
  UsbLink usb(state, transport);
  ScriptedLockKeys keyboard;
  DmxLibrary dmx("/nonexistent/");
  FrameFanOut outputs(state, store, {&usb, &port, &keyboard, &dmx});
  store.SetState(LptToggle, 1);
  outputs.Send(LampsFrame({}, {4, 6, 9, 11, 13, 14, 15}));  // data 0xA5, control 11 - 2 + 4 - 8
  outputs.Flush();
  outputs.Send(LampsFrame({}, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15}));  // data 255, control 11 - 1 - 2 - 8
  outputs.Flush();
  EXPECT_EQ(Recorded(), (Writes{{888, 0xA5}, {890, 5}, {888, 255}, {890, 0}}));
}

TEST_F(PortLibraryTest, ShutdownWritesIdleValuesThenUnloads) {
  PortLibrary port(kRecordingDir);
  ASSERT_TRUE(port.Load());
  ProcessState state;
  state.UsbVendorId = 0x16C0;
  state.UsbProductId = 0x05DF;
  ControlStore store;
  FakeHidTransport transport;
  transport.Attach({"/dev/hidraw3", 0x16C0, 0x05DF, 0});
  UsbLink usb(state, transport);
  usb.UsbCheck();
  ScriptedLockKeys keyboard;
  DmxLibrary dmx("/nonexistent/");
  FrameFanOut outputs(state, store, {&usb, &port, &keyboard, &dmx});
  for (int pin = 1; pin <= kChannelCount; ++pin) {
    for (int item = 0; item <= kChannelCount; ++item) store.AddItem(PinComboId(pin), "");
    store.SetState(PinComboId(pin), pin);
  }
  store.SetState(LptToggle, 1);

  // Posted before the pause: still sent, before the all-off values (USB 1 65 129, data 7,
  // control 5).
  outputs.Send(LampsFrame({1, 10, 17}, {4, 5, 6, 13, 14, 15}));
  state.OutputsPaused = 1;
  // The engine's frame of a pass already past its own check of the flag is dropped (USB 2 66
  // 130, data 9, control 4).
  outputs.Send(LampsFrame({2, 9, 18}, {4, 7, 12, 13, 14, 15}));
  outputs.SwitchOutputsOff();
  OutputFrame late = LampsFrame({1, 2, 9, 10, 17, 18}, {4, 7, 12, 13, 14, 15});  // USB 3 67 131
  late.lockLeds = std::array<int, 3>{0, 1, 0};
  outputs.Send(late);

  EXPECT_EQ(Recorded(), (Writes{{888, 7}, {890, 5}, {888, 0}, {890, 11}}));
  EXPECT_EQ(transport.Commands("/dev/hidraw3"), (std::vector<int>{1, 65, 129, 0, 64, 128}));
  EXPECT_EQ(keyboard.presses, "") << "the restored lock keys stay as they are";
  port.WriteLptPort(kLptDataPort, 9);
  EXPECT_TRUE(Recorded().empty()) << "unloaded";
}

TEST_F(PortLibraryTest, EnginePassesWriteDataThenControlAndStopAtShutdown) {
  PortLibrary port(kRecordingDir);
  ASSERT_TRUE(port.Load());
  ProcessState state;
  ControlStore store;
  for (int pin = 1; pin <= kChannelCount; ++pin) store.AddItem(PinComboId(pin), "");
  FakeHidTransport transport;
  UsbLink usb(state, transport);
  ScriptedLockKeys keyboard;
  DmxLibrary dmx("/nonexistent/");
  FrameFanOut outputs(state, store, {&usb, &port, &keyboard, &dmx});
  Indicators indicators(state, store);
  ChannelState channels(state, store, indicators);
  FakeCapture capture;
  NoSleepClock clock;
  ScriptedHotkeyKeys keys;
  EngineSelectionOperations selectionOps(state, store, channels, indicators);
  Hotkeys hotkeys(state, store, keys, selectionOps);
  Engine engine(state, store, capture, clock, outputs, channels, indicators, hotkeys, selectionOps, 1);
  // Mode 4 with a loud first pass lights channels 1..18: data 255, control 11 - 1 - 2 + 4 - 8.
  store.SelectNumber(ModeCombo, 4);
  capture.level = 0x7FFF7FFF;
  capture.bins[100] = 1.0f;

  // Flushed after each pass, so that no pass replaces another in the port's sender.
  store.SetState(LptToggle, 1);
  engine.Pass();
  outputs.Flush();
  engine.Pass();
  outputs.Flush();
  EXPECT_EQ(Recorded(), (Writes{{888, 255}, {890, 4}, {888, 255}, {890, 4}}));
  store.SetState(LptToggle, 0);
  engine.Pass();
  outputs.Flush();
  EXPECT_EQ(Recorded(), (Writes{{888, 0}, {890, 11}}));

  store.SetState(LptToggle, 1);
  state.OutputsPaused = 1;
  outputs.SwitchOutputsOff();
  engine.Pass();
  EXPECT_EQ(Recorded(), (Writes{{888, 0}, {890, 11}})) << "only the shutdown writes";
}

// A controller whose first write hangs until the test lets it go.
class HangingHidTransport : public FakeHidTransport {
 public:
  int Write(HidHandle handle, const std::uint8_t* data, std::size_t length) override {
    {
      std::unique_lock lock(mutex_);
      writing_ = true;
      released_.notify_all();
      released_.wait(lock, [this] { return free_; });
    }
    return FakeHidTransport::Write(handle, data, length);
  }
  void WaitUntilWriting() {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return writing_; });
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      free_ = true;
    }
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool writing_ = false;
  bool free_ = false;
};

// The state and pin lists of the hanging-device tests: a controller's USB ids, and pin p of
// each list sending channel p.
struct ControllerStateAndPins {
  ControllerStateAndPins() {
    state.UsbVendorId = 0x16C0;
    state.UsbProductId = 0x05DF;
    for (int pin = 1; pin <= kChannelCount; ++pin) {
      for (int item = 0; item <= kChannelCount; ++item) store.AddItem(PinComboId(pin), "");
      store.SetState(PinComboId(pin), pin);
    }
  }

  ProcessState state;
  ControlStore store;
};

// Every device output with the stand-in port library and a controller on /dev/hidraw3
// through `Transport`, under an engine in mode 4 whose loud passes light every channel, the
// LPT output on.
template <typename Transport>
struct LoudPassRig : ControllerStateAndPins {
  explicit LoudPassRig(PortLibrary& port) : outputs(state, store, {&usb, &port, &keyboard, &dmx}) {
    transport.Attach({"/dev/hidraw3", 0x16C0, 0x05DF, 0});
    usb.UsbCheck();
    store.SelectNumber(ModeCombo, 4);
    capture.level = 0x7FFF7FFF;
    capture.bins[100] = 1.0f;
    store.SetState(LptToggle, 1);
  }

  Transport transport;
  UsbLink usb{state, transport};
  ScriptedLockKeys keyboard;
  DmxLibrary dmx{"/nonexistent/"};
  FrameFanOut outputs;
  Indicators indicators{state, store};
  ChannelState channels{state, store, indicators};
  FakeCapture capture;
  NoSleepClock clock;
  ScriptedHotkeyKeys keys;
  EngineSelectionOperations selectionOps{state, store, channels, indicators};
  Hotkeys hotkeys{state, store, keys, selectionOps};
  Engine engine{state, store, capture, clock, outputs, channels, indicators, hotkeys, selectionOps, 1};
};

TEST_F(PortLibraryTest, AHangingControllerHoldsUpNoPassAndTheShutdownStillSwitchesEveryDeviceOff) {
  PortLibrary port(kRecordingDir);
  ASSERT_TRUE(port.Load());
  LoudPassRig<HangingHidTransport> rig(port);

  // Were a pass to wait for the controller, the passes would never end: it hangs until released.
  // The second pass carries brightness and step; the passes that replace it hand them on.
  rig.store.SetState(BrightBar, 3);
  rig.store.SetState(StepBar, 40);
  for (int pass = 0; pass < 20; ++pass) {
    if (pass == 1) {
      rig.transport.WaitUntilWriting();  // the first pass is under way and hangs
      rig.state.BrightnessDirty = 1;
    }
    rig.engine.Pass();
  }

  rig.state.OutputsPaused = 1;
  std::thread release([&rig] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    rig.transport.Release();
  });
  rig.outputs.SwitchOutputsOff();
  release.join();

  const std::vector<int> sent = rig.transport.Commands("/dev/hidraw3");
  ASSERT_GE(sent.size(), 9u);
  EXPECT_LT(sent.size(), 20u * 3) << "passes the controller could not take in time were replaced by later ones";
  EXPECT_EQ(std::vector<int>(sent.end() - 9, sent.end()),
            (std::vector<int>{63, 127, 191, 192 + 3, 208 + (40 & 15), 224 + (40 >> 4), 0, 64, 128}))
      << "the last pass with the brightness of a pass it replaced, then all pins off";
  // The port's own sender went on meanwhile; passes it could not take in time were replaced.
  const Writes writes = Recorded();
  ASSERT_GE(writes.size(), 4u);
  EXPECT_EQ(writes.size() % 2, 0u) << "data and control of each pass the port took";
  EXPECT_EQ(Writes(writes.end() - 4, writes.end()), (Writes{{888, 255}, {890, 4}, {888, 0}, {890, 11}}))
      << "the last pass, then the idle values";
}

TEST_F(PortLibraryTest, AHangingPortHoldsUpNoPassAndTheShutdownStillSwitchesEveryDeviceOff) {
  PortLibrary port(kRecordingDir);
  ASSERT_TRUE(port.Load());
  LoudPassRig<FakeHidTransport> rig(port);

  // The port hangs in the first pass's first write until released; were a pass to wait for
  // it, the passes below would never end.
  hold_();
  rig.engine.Pass();
  awaitHeld_();
  for (int pass = 0; pass < 20; ++pass) rig.engine.Pass();
  rig.state.OutputsPaused = 1;
  std::thread release([this] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    release_();
  });
  rig.outputs.SwitchOutputsOff();
  release.join();

  EXPECT_EQ(Recorded(), (Writes{{888, 255}, {890, 4}, {888, 255}, {890, 4}, {888, 0}, {890, 11}}))
      << "the first pass, the one pass that replaced the twenty others, then the idle values";
  const std::vector<int> sent = rig.transport.Commands("/dev/hidraw3");
  ASSERT_GE(sent.size(), 6u);
  EXPECT_EQ(std::vector<int>(sent.end() - 6, sent.end()), (std::vector<int>{63, 127, 191, 0, 64, 128}));
}

TEST_F(PortLibraryTest, ALibraryThatReachesNoPortGetsOnlyTheShutdownWrites) {
  auto setPortPresent = reinterpret_cast<void (*)(int)>(dlsym(recorder_, "SetPortPresent"));
  ASSERT_NE(setPortPresent, nullptr);
  setPortPresent(0);
  PortLibrary port(kRecordingDir);
  ASSERT_TRUE(port.Load());
  setPortPresent(1);
  EXPECT_FALSE(port.PortPresent()) << "asked once, at loading";
  LoudPassRig<FakeHidTransport> rig(port);

  for (int pass = 0; pass < 3; ++pass) rig.engine.Pass();
  rig.outputs.Flush();
  EXPECT_TRUE(Recorded().empty()) << "the passes' writes would be dropped: they are not handed over";
  rig.state.OutputsPaused = 1;
  rig.outputs.SwitchOutputsOff();
  EXPECT_EQ(Recorded(), (Writes{{888, 0}, {890, 11}}));
}

// Raw port permission belongs to the thread that asked for it: a write from a thread other
// than the one that opened the port must not fault. Runs only where raw port I/O is allowed
// and no ppdev port is there to be driven.
TEST(ShippedPortLibrary, WritesFromAnyThreadOnceRawAccessIsOpen) {
  if (std::filesystem::exists("/dev/parport0")) GTEST_SKIP() << "a real port is there";
  void* library = dlopen(GLIMMORA_RUN_DIR "/libglimmora-port.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  const auto portPresent = reinterpret_cast<int (*)()>(dlsym(library, "PortPresent"));
  const auto out32 = reinterpret_cast<void (*)(short, short)>(dlsym(library, "Out32"));
  ASSERT_TRUE(portPresent != nullptr && out32 != nullptr);
  if (portPresent() == 0) {
    dlclose(library);
    GTEST_SKIP() << "no raw port access here";
  }
  std::thread other([out32] { out32(kLptDataPort, kLptDataIdle); });
  other.join();
  out32(kLptControlPort, kLptControlIdle);
  dlclose(library);
}

TEST_F(PortLibraryTest, MissingLibraryWritesNothing) {
  PortLibrary missing("/nonexistent/");
  EXPECT_FALSE(missing.Load());
  EXPECT_STREQ(missing.FileName(), "libglimmora-port.so");
  missing.WriteLptPort(kLptDataPort, 1);
  missing.Unload();

  EXPECT_TRUE(Recorded().empty());
}

}  // namespace
}  // namespace glimmora
