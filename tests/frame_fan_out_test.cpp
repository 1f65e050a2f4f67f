// The output frames and the device list: how a frame replaces one not yet sent, and that a
// device whose sends hang holds up neither the caller nor the other devices, while the
// shutdown still sends every device's last frame and then its all-off values, in list order.
#include "devices/frame_fan_out.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/process_state.h"
#include "engine/output_frame.h"
#include "tests/doubles/recording_outputs.h"
#include "tests/support/pin_lists.h"

namespace glimmora {
namespace {

// Pin p sends channel p, and the parallel port shows the channels switched on.
const ControlStore& LampOptions() {
  static ControlStore store;
  [[maybe_unused]] static const bool set = [] {
    testing::MapEachPinToItsChannel(store);
    store.SetState(LptToggle, 1);
    return true;
  }();
  return store;
}

// Lamps that show the channels `on` and whose pass switched the channels `switchedOn` on.
LampFrame Lamps(std::initializer_list<int> on, std::initializer_list<int> switchedOn,
                std::optional<UsbBrightness> brightness = {}) {
  LampFrame lamps;
  for (int channel : on) lamps.on[channel] = 1;
  for (int channel : switchedOn) lamps.switchedOn |= 1u << channel;
  lamps.brightness = brightness;
  return lamps;
}

// Lamps whose parallel-port data register is `data` (channels 4..11 drive its bits 0..7).
LampFrame LampsWithData(int data) {
  LampFrame lamps;
  lamps.switchedOn = static_cast<std::uint32_t>(data) << 4;
  return lamps;
}

OutputFrame Frame(std::optional<LampFrame> lamps, std::optional<std::array<int, 3>> leds, std::vector<DmxChange> dmx) {
  OutputFrame frame;
  frame.lamps = lamps;
  frame.lockLeds = leds;
  for (const DmxChange& change : dmx) frame.SetDmx(change.channel, change.value);
  return frame;
}

std::vector<std::string> Lines(const OutputFrame& frame) { return FrameLines(frame, LampOptions()); }

TEST(OutputFrame, AReplacedFrameHandsOnWhatTheNewerOneLacks) {
  const UsbBrightness bright{3, 40};
  const struct {
    const char* what;
    OutputFrame older;
    OutputFrame newer;
    std::vector<std::string> merged;
  } cases[] = {
      // USB 1 65 129, data 1, control 2 against USB 2 66 130, data 3, control 4.
      {"newer parts win",
       Frame(Lamps({1, 10, 17}, {4, 12, 15}), std::array<int, 3>{1, 1, 1}, {}),
       Frame(Lamps({2, 9, 18}, {4, 5, 12, 13, 14, 15}), std::array<int, 3>{0, 1, 0}, {}),
       {"led n 0", "led c 1", "led s 0", "usb 2 66 130", "lpt 888 3", "lpt 890 4"}},
      {"older parts stay",
       Frame(Lamps({1, 10, 17}, {4, 12, 15}), {}, {}),
       Frame({}, {}, {{5, 20}}),
       {"usb 1 65 129", "lpt 888 1", "lpt 890 2", "dmx 5 20"}},
      {"DMX changes of both, newer value per channel, first order kept",
       Frame({}, {}, {{1, 255}, {2, 255}, {3, 0}}),
       Frame({}, {}, {{2, 0}, {7, 40}}),
       {"dmx 1 255", "dmx 2 0", "dmx 3 0", "dmx 7 40"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(MergeFrames(c.older, c.newer)), c.merged) << c.what;

  // The brightness of a replaced pass goes out with the pass that replaced it, unless it has its own.
  EXPECT_EQ(
      MergeFrames(Frame(Lamps({}, {}, bright), {}, {}), Frame(Lamps({1, 10, 17}, {}), {}, {})).lamps->brightness->step,
      40);
  EXPECT_EQ(
      MergeFrames(Frame(Lamps({}, {}, bright), {}, {}), Frame(Lamps({1, 10, 17}, {}, UsbBrightness{9, 1}), {}, {}))
          .lamps->brightness->brightness,
      9);
}

TEST(OutputFrame, DmxValuesAreTwentyPerLevelUpTo255) {
  const struct {
    int level;
    int value;
  } cases[] = {{0, 0}, {1, 20}, {12, 240}, {13, 255}, {40, 255}, {-2, 0}, {1 << 30, 255}};
  for (const auto& c : cases) EXPECT_EQ(DmxValueOf(c.level), c.value) << c.level;
}

// A device that records what it gets into a log shared with the others, and whose sends can
// be held until the test lets them go; one made `neverWaits` says its sends return at once.
class LoggingDevice : public OutputDevice {
 public:
  LoggingDevice(std::string name, std::vector<std::string>& log, std::mutex& logMutex, bool neverWaits = false)
      : name_(std::move(name)), log_(log), logMutex_(logMutex), neverWaits_(neverWaits) {}
  bool Takes(const OutputFrame&) const override { return true; }
  void Send(const OutputFrame& frame) override {
    {
      std::unique_lock lock(holdMutex_);
      if (holdNext_) {
        holding_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !holdNext_; });
      }
    }
    std::lock_guard lock(logMutex_);
    // The frame's first line; of lamps, the parallel port's data register.
    const std::vector<std::string> lines = Lines(frame);
    log_.push_back(name_ + " " + (frame.lamps ? lines[1] : lines.front()));
  }
  void SwitchOff() override {
    std::lock_guard lock(logMutex_);
    log_.push_back(name_ + " off");
  }
  bool Ready() const override { return true; }
  bool NeverWaits() const override { return neverWaits_; }

  void Hold() {
    std::lock_guard lock(holdMutex_);
    holdNext_ = true;
  }
  void AwaitHeld() {
    std::unique_lock lock(holdMutex_);
    changed_.wait(lock, [this] { return holding_; });
  }
  void Release() {
    {
      std::lock_guard lock(holdMutex_);
      holdNext_ = false;
    }
    changed_.notify_all();
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
  std::mutex& logMutex_;
  const bool neverWaits_;
  std::mutex holdMutex_;
  std::condition_variable changed_;
  bool holdNext_ = false;
  bool holding_ = false;
};

TEST(FrameFanOut, AHangingDeviceHoldsUpNeitherTheSenderNorTheOthersAndStillGoesOffLast) {
  for (int hung = 0; hung < 4; ++hung) {
    std::vector<std::string> log;
    std::mutex logMutex;
    LoggingDevice a("a", log, logMutex), b("b", log, logMutex), c("c", log, logMutex), d("d", log, logMutex);
    LoggingDevice* devices[] = {&a, &b, &c, &d};
    ProcessState state;
    FrameFanOut outputs(state, {&a, &b, &c, &d});

    devices[hung]->Hold();
    outputs.Send(Frame(LampsWithData(0), {}, {}));
    devices[hung]->AwaitHeld();
    // Were Send to wait for the hung device, this would never end.
    for (int pass = 1; pass <= 20; ++pass) outputs.Send(Frame(LampsWithData(pass), {}, {}));
    state.OutputsPaused = 1;
    outputs.Send(Frame(LampsWithData(99), {}, {}));  // after the pause: dropped
    std::thread release([device = devices[hung]] {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      device->Release();
    });
    outputs.SwitchOutputsOff();
    release.join();

    const std::string name(1, static_cast<char>('a' + hung));
    std::vector<std::string> hungLog, offs;
    for (const std::string& line : log) {
      if (line.starts_with(name + " ")) hungLog.push_back(line);
      if (line.ends_with(" off")) offs.push_back(line);
    }
    EXPECT_EQ(hungLog, (std::vector<std::string>{name + " lpt 888 0", name + " lpt 888 20", name + " off"}))
        << "the held frame, the one that replaced the others, then off";
    EXPECT_EQ(offs, (std::vector<std::string>{"a off", "b off", "c off", "d off"})) << "hung: " << name;
    for (const std::string other : {"a", "b", "c", "d"}) {
      if (other == name) continue;
      std::string last;
      for (const std::string& line : log) {
        if (line.starts_with(other + " lpt")) last = line;
      }
      EXPECT_EQ(last, other + " lpt 888 20") << "hung: " << name;
    }
  }
}

// Each device's sender names its thread to the kernel, for its scheduling: a thread of this
// process other than the caller's, one per device.
TEST(FrameFanOut, NamesEachSenderThreadToTheKernel) {
  std::vector<std::string> log;
  std::mutex logMutex;
  LoggingDevice a("a", log, logMutex), b("b", log, logMutex);
  ProcessState state;
  FrameFanOut outputs(state, std::vector<OutputDevice*>{&a, &b});
  const std::vector<pid_t> ids = outputs.SenderThreadIds();
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_NE(ids[0], ids[1]);
  for (const pid_t id : ids) {
    EXPECT_NE(id, gettid());
    EXPECT_TRUE(std::filesystem::exists("/proc/self/task/" + std::to_string(id))) << id;
  }
}

TEST(FrameFanOut, ADeviceWhoseSendsNeverWaitTakesEveryFrameWithinTheSendItself) {
  std::vector<std::string> log;
  std::mutex logMutex;
  LoggingDevice threaded("a", log, logMutex), direct("b", log, logMutex, true);
  ProcessState state;
  FrameFanOut outputs(state, std::vector<OutputDevice*>{&threaded, &direct});
  const auto directLines = [&] {
    std::lock_guard lock(logMutex);
    std::vector<std::string> lines;
    for (const std::string& line : log) {
      if (line.starts_with("b ")) lines.push_back(line);
    }
    return lines;
  };

  threaded.Hold();
  outputs.Send(Frame({}, {}, {{1, 0}}));
  threaded.AwaitHeld();
  std::vector<std::string> expected = {"b dmx 1 0"};
  EXPECT_EQ(directLines(), expected);
  for (int value = 1; value <= 3; ++value) {
    outputs.Send(Frame({}, {}, {{1, value}}));
    expected.push_back("b dmx 1 " + std::to_string(value));
    EXPECT_EQ(directLines(), expected) << "each frame, none replaced, before Send returns";
  }
  state.OutputsPaused = 1;
  outputs.Send(Frame({}, {}, {{1, 99}}));
  std::thread release([&threaded] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    threaded.Release();
  });
  outputs.SwitchOutputsOff();
  release.join();

  expected.push_back("b off");
  EXPECT_EQ(directLines(), expected) << "nothing after the pause but the all-off values";
  EXPECT_EQ(log.back(), "b off");
}

}  // namespace
}  // namespace glimmora
