// End to end on a Wayland session: the program runs under a headless weston of the test's own
// with Qt's Wayland platform, a private PulseAudio daemon, a private session bus with a
// stand-in GlobalShortcuts portal, and a stand-in LED class tree (SYSFS_PATH) with one
// keyboard. With no tray the window shows at start; a 1200 Hz tone in mode 1 (channel 12's
// threshold 0, the others 39) lights channel 12's lamp and bar on the screen; the shortcuts
// are bound and each Activated steps once (next mode once, next effect twice); the lock LEDs
// follow the bands; SIGTERM (the Exit path) gives the LEDs their states and their triggers
// back and saves, keeping the stored window position.
// Screenshots are kept as tests/wayland_*.png in the build folder.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <tuple>

#include "tests/support/child_wait.h"
#include "tests/support/crlf_lines.h"
#include "tests/support/led_class_stand_in.h"
#include "tests/support/program_launch.h"
#include "tests/support/pulse_daemon.h"
#include "tests/support/run_folder.h"
#include "tests/support/screen.h"
#include "tests/support/session_bus.h"
#include "tests/support/temp_directory.h"
#include "tests/support/weston_session.h"
#include "tests/support/xvfb_session.h"

namespace glimmora {
namespace {

using namespace std::chrono_literals;
using testing::Screen;

constexpr int kToneChannel = 12;
constexpr double kToneHz = 1200.0;  // bin 223 of band 11
constexpr std::uint32_t kLampOff = 0xBBBBBB;
constexpr std::uint32_t kLampOn = 0xFF0000;
constexpr std::uint32_t kBarOff = 0x6B6B6B;
constexpr std::uint32_t kBarOn = 0x00FF00;

// Where indicator 1's lamp starts on the screen (its left column, its first lamp row, which is
// row 5 of the indicator): the first point from which 18 lamps, 9 pixels apart, each show the
// off or the on colour. The compositor places the window where it likes.
std::optional<std::pair<int, int>> FindLamps(const Screen& s) {
  for (int y = 0; y + 68 < s.height; ++y) {
    for (int x = 0; x + 9 * 17 < s.width; ++x) {
      bool all = true;
      for (int k = 0; k < 18 && all; ++k) {
        const std::uint32_t c = s.At(x + 9 * k, y);
        all = c == kLampOff || c == kLampOn;
      }
      if (all) return std::make_pair(x, y);
    }
  }
  return std::nullopt;
}

// The lock LEDs as "num caps scroll", e.g. "1 0 1".
std::string Leds(const std::string& leds) {
  std::string text;
  for (const char* led : {"input3::numlock", "input3::capslock", "input3::scrolllock"}) {
    text += ReadFileBytes(leds + led + "/brightness").value_or("?").substr(0, 1) + " ";
  }
  return text.substr(0, text.size() - 1);
}

// Whether an LED's brightness file is written with a lit value within `seconds` while the
// program runs. Following the bands, an LED may be lit for one pass in two; a reading every
// so often can fall into the same phase each time, so the file is read after each write.
bool LitWithin(pid_t program, const std::string& led, int seconds) {
  const std::string file = led + "/brightness";
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch < 0) return false;
  if (inotify_add_watch(watch, file.c_str(), IN_MODIFY) < 0) {
    close(watch);
    return false;
  }
  const auto litNow = [&] { return ReadFileBytes(file).value_or("0").substr(0, 1) != "0"; };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool lit = litNow();
  while (!lit && std::chrono::steady_clock::now() < deadline && waitpid(program, nullptr, WNOHANG) == 0) {
    pollfd ready{watch, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char events[4096];
    while (read(watch, events, sizeof events) > 0) {
    }
    lit = litNow();
  }
  close(watch);
  return lit;
}

TEST(WaylandEndToEnd, WindowLampsHotkeysAndLedsWorkOnAWaylandSession) {
  PulseDaemon daemon;
  ASSERT_TRUE(daemon.Start()) << daemon.Log();
  daemon.PointClientsHere();
  testing::SessionBus bus;
  ASSERT_TRUE(bus.Running());
  ASSERT_TRUE(bus.StartPortal());
  bus.PointClientsHere();
  testing::WestonSession weston(640, 480);
  ASSERT_TRUE(weston.Running()) << weston.Log();

  TempWorkingDirectory folder;
  ASSERT_TRUE(testing::MakeRunFolder(folder.Path()));
  WriteFileBytes(folder.Path() + "Tone.patt", "Level = 10\r\nARU = 1\r\nEFFECT CMU = 1\r\nEFFECT SDU = 0\r\n");
  std::string settings = "X_form = 20\r\nY_form = 20\r\nPreset = Tone\r\nKEY_LED = 1\r\n";
  for (int k = 1; k <= 18; ++k) {
    settings += "fr" + std::to_string(k) + " = " + (k == kToneChannel ? "0" : "39") + "\r\n";
  }
  WriteFileBytes(folder.Path() + "setting.dat", settings);
  // One keyboard with Num Lock and Scroll Lock lit, its LEDs following the console's lock keys
  // through the kbd-* triggers; a 0 written to an LED removes its trigger, as in the kernel.
  const std::string leds = folder.Path() + "sys/class/leds/";
  testing::LedClassStandIn ledClass(folder.Path() + "sys/class/leds");
  const char* keys[] = {"numlock", "capslock", "scrolllock"};
  for (int k = 0; k < 3; ++k) {
    ledClass.Add(std::string("input3::") + keys[k], k == 1 ? 0 : 1, std::string("kbd-") + keys[k]);
  }
  ledClass.Follow();
  setenv("SYSFS_PATH", (folder.Path() + "sys").c_str(), 1);

  const std::string errors = folder.Path() + "errors.txt";
  pid_t program = testing::LaunchWaylandProgram(folder.Path(), weston.Socket(), folder.Path(), errors);
  unsetenv("SYSFS_PATH");
  ASSERT_GT(program, 0);
  const auto bound = [&] { return bus.PortalLog().find("next-effect") != std::string::npos; };
  ASSERT_TRUE(testing::WaitWhileRunning(program, bound, 30)) << ReadFileBytes(errors).value_or("");
  EXPECT_EQ(bus.PortalLog(),
            "bind next-preset SHIFT+ALT+F6 Следующая предустановка\n"
            "bind next-mode SHIFT+ALT+F7 Следующий режим светомузыки\n"
            "bind next-effect SHIFT+ALT+F8 Следующий эффект бегущих огней\n");

  // The window shows without a tray, its lamps on the screen.
  Screen screen;
  const std::string started = GLIMMORA_BINARY_DIR "/tests/wayland_started.png";
  std::optional<std::pair<int, int>> lamps;
  for (int i = 0; i < 60 && !lamps; ++i) {
    std::this_thread::sleep_for(250ms);
    ASSERT_TRUE(weston.TakeScreenshot(started, screen)) << weston.Log();
    lamps = FindLamps(screen);
  }
  ASSERT_TRUE(lamps) << "no window with its lamps on the screen, see " << started;

  // The tone lights channel 12's lamp and bar, and only those.
  ASSERT_TRUE(daemon.PlayTone(kToneHz, 3000, 60));
  const std::string tone = GLIMMORA_BINARY_DIR "/tests/wayland_tone.png";
  // Row 10 of an indicator is in its lamp, row 78 in its bar (row 77 is a grid line).
  // The compositor may still move the window: the lamps are looked for in every screenshot.
  auto [x0, y0] = *lamps;
  const auto lamp = [&](int k) { return screen.At(x0 + 9 * (k - 1) + 4, y0 + 5); };
  const auto bar = [&](int k) { return screen.At(x0 + 9 * (k - 1) + 4, y0 + 73); };
  const auto steady = [&] {
    for (int k = 1; k <= 18; ++k) {
      const bool lit = k == kToneChannel;
      if (lamp(k) != (lit ? kLampOn : kLampOff) || bar(k) != (lit ? kBarOn : kBarOff)) return false;
    }
    return true;
  };
  for (int i = 0; i < 60; ++i) {
    std::this_thread::sleep_for(250ms);
    ASSERT_TRUE(weston.TakeScreenshot(tone, screen));
    if (const auto found = FindLamps(screen)) std::tie(x0, y0) = *found;
    if (steady()) break;
  }
  for (int k = 1; k <= 18; ++k) {
    const bool lit = k == kToneChannel;
    EXPECT_EQ(lamp(k), lit ? kLampOn : kLampOff) << "lamp of channel " << k << ", see " << tone;
    EXPECT_EQ(bar(k), lit ? kBarOn : kBarOff) << "bar of channel " << k << ", see " << tone;
  }
  // The lock LEDs follow the bands: Caps Lock, the mid group's, lights with the tone.
  EXPECT_TRUE(LitWithin(program, leds + "input3::capslock", 20)) << Leds(leds);

  // Next mode once (Deactivated does nothing), next effect twice.
  ASSERT_TRUE(bus.Activate("next-mode"));
  ASSERT_TRUE(bus.Deactivate("next-mode"));
  ASSERT_TRUE(bus.Activate("next-effect"));
  ASSERT_TRUE(bus.Activate("next-effect"));
  // Each press takes two engine passes (held, then released); a few seconds are plenty.
  std::this_thread::sleep_for(3s);
  daemon.StopTone();

  kill(program, SIGTERM);
  EXPECT_EQ(testing::WaitExit(program, 20), 0) << ReadFileBytes(errors).value_or("");
  EXPECT_EQ(Leds(leds), "1 0 1") << "the LEDs got their states back";
  ledClass.StopFollowing();
  EXPECT_GT(ledClass.TriggerRemovals("input3::capslock"), 0) << "Caps Lock was lit, then dark";
  for (const char* key : keys) {
    EXPECT_EQ(ledClass.Trigger(std::string("input3::") + key), std::string("kbd-") + key) << "its trigger is back";
  }
  const std::string preset = ReadFileBytes(folder.Path() + "Tone.patt").value_or("");
  EXPECT_TRUE(testing::HoldsLine(preset, "EFFECT CMU = 2")) << preset;
  EXPECT_TRUE(testing::HoldsLine(preset, "EFFECT SDU = 2")) << preset;
  // A Wayland window cannot tell where it is: the stored position stays.
  const std::string saved = ReadFileBytes(folder.Path() + "setting.dat").value_or("");
  EXPECT_TRUE(testing::HoldsLine(saved, "X_form = 20")) << saved;
  EXPECT_TRUE(testing::HoldsLine(saved, "Y_form = 20")) << saved;
  const std::string messages = ReadFileBytes(errors).value_or("");
  EXPECT_EQ(messages.find("are off"), std::string::npos) << messages;
  EXPECT_EQ(messages.find("keyboard LED"), std::string::npos) << messages;
  testing::StopProcess(program);
}

// With a desktop tray (a StatusNotifierItem watcher on the session bus) the program registers
// its icon there through Qt's D-Bus tray and starts in it: no window on the screen.
TEST(WaylandEndToEnd, WithATrayOnTheBusItStartsInTheTray) {
  testing::SessionBus bus;
  ASSERT_TRUE(bus.Running());
  ASSERT_TRUE(bus.StartPortal(false, true));
  bus.PointClientsHere();
  testing::WestonSession weston(640, 480);
  ASSERT_TRUE(weston.Running()) << weston.Log();
  TempWorkingDirectory folder;
  ASSERT_TRUE(testing::MakeRunFolder(folder.Path()));
  // A later start: the first start (the shipped setting.dat) shows the window once.
  WriteFileBytes(folder.Path() + "setting.dat", "FirstStart = 0\r\n");
  const std::string errors = folder.Path() + "errors.txt";
  pid_t program = testing::LaunchWaylandProgram(folder.Path(), weston.Socket(), folder.Path(), errors);
  ASSERT_GT(program, 0);
  // The shortcuts are bound at the end of start-up, after the window has been hidden.
  const auto started = [&] {
    const std::string log = bus.PortalLog();
    return log.find("tray ") != std::string::npos && log.find("next-effect") != std::string::npos;
  };
  ASSERT_TRUE(testing::WaitWhileRunning(program, started, 30)) << bus.PortalLog() << ReadFileBytes(errors).value_or("");
  Screen screen;
  const std::string png = GLIMMORA_BINARY_DIR "/tests/wayland_tray.png";
  ASSERT_TRUE(weston.TakeScreenshot(png, screen)) << weston.Log();
  EXPECT_FALSE(FindLamps(screen)) << "the window shows although a tray is there, see " << png;
  kill(program, SIGTERM);
  EXPECT_EQ(testing::WaitExit(program, 20), 0);
  testing::StopProcess(program);
}

// The desktop's portal is killed and started again, forgetting the program's session: the
// program binds its shortcuts in a new one, says so in one line, and the next Activated steps
// the mode exactly once.
TEST(WaylandEndToEnd, HotkeysAreBoundAgainWhenThePortalRestarts) {
  testing::SessionBus bus;
  ASSERT_TRUE(bus.Running());
  ASSERT_TRUE(bus.StartPortal());
  bus.PointClientsHere();
  testing::WestonSession weston(640, 480);
  ASSERT_TRUE(weston.Running()) << weston.Log();
  TempWorkingDirectory folder;
  ASSERT_TRUE(testing::MakeRunFolder(folder.Path()));
  WriteFileBytes(folder.Path() + "Modes.patt", "EFFECT CMU = 1\r\n");
  WriteFileBytes(folder.Path() + "setting.dat", "FirstStart = 0\r\nPreset = Modes\r\n");
  const std::string errors = folder.Path() + "errors.txt";
  pid_t program = testing::LaunchWaylandProgram(folder.Path(), weston.Socket(), folder.Path(), errors);
  ASSERT_GT(program, 0);
  const auto binds = [&] {
    const std::string log = bus.PortalLog();
    int count = 0;
    for (auto at = log.find("bind next-effect"); at != std::string::npos; at = log.find("bind next-effect", at + 1)) {
      ++count;
    }
    return count;
  };
  ASSERT_TRUE(testing::WaitWhileRunning(
      program, [&] { return binds() == 1; }, 30))
      << ReadFileBytes(errors).value_or("");
  bus.StopPortal();
  ASSERT_TRUE(bus.StartPortal());
  ASSERT_TRUE(testing::WaitWhileRunning(
      program, [&] { return binds() == 2; }, 30))
      << ReadFileBytes(errors).value_or("");
  // The stand-in takes the press once it has sent its answer to the new binding, which then
  // reaches the program before the press does.
  ASSERT_TRUE(testing::WaitWhileRunning(
      program, [&] { return bus.Activate("next-mode"); }, 10));
  // Each press takes two engine passes (held, then released); a few seconds are plenty.
  std::this_thread::sleep_for(3s);
  kill(program, SIGTERM);
  EXPECT_EQ(testing::WaitExit(program, 20), 0);
  const std::string preset = ReadFileBytes(folder.Path() + "Modes.patt").value_or("");
  EXPECT_TRUE(testing::HoldsLine(preset, "EFFECT CMU = 2")) << preset;
  const std::string messages = ReadFileBytes(errors).value_or("");
  EXPECT_NE(messages.find("portal left the session bus"), std::string::npos) << messages;
  EXPECT_EQ(messages.find("GlobalShortcuts portal"), messages.rfind("GlobalShortcuts portal")) << messages;
  EXPECT_EQ(messages.find("are off"), std::string::npos) << messages;
  testing::StopProcess(program);
}

}  // namespace
}  // namespace glimmora
