/*
 * Starts a Python script in a child process on the test's session bus, then polls that bus until
 * the name org.a11y.Bus has an owner. Texts runs the same script again, in its texts mode, to
 * print the accessible objects, and HoldsAccessible searches that output line by line. The
 * destructor stops the child by the process id that fork returned.
 */
#include "tests/support/accessibility_bus.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "tests/support/session_bus.h"
#include "tests/support/shell_command.h"
#include "tests/support/xvfb_session.h"

namespace glimmora::testing {
namespace {

constexpr const char* kScript = GLIMMORA_SOURCE_DIR "/tests/doubles/accessibility_bus.py";

// Every run of white space made one space, none at either end.
std::string Flat(const std::string& text) {
  std::string flat;
  std::istringstream words(text);
  // Reading word by word with >> drops tabs, newlines and repeated spaces, so "  Sound\n source "
  // becomes "Sound source".
  for (std::string word; words >> word;) flat += (flat.empty() ? "" : " ") + word;
  return flat;
}

}  // namespace

AccessibilityBus::AccessibilityBus(const SessionBus& bus) : address_(bus.Address()) {
  // Without a running session bus no child is forked, so standIn_ stays -1 and running_ stays
  // false.
  if (!bus.Running()) return;
  standIn_ = fork();
  // In the child the script must see the test's bus address; if exec fails, _exit(127) ends the
  // child without running the parent's destructors.
  if (standIn_ == 0) {
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    execl("/usr/bin/python3", "python3", kScript, "serve", static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string query = "DBUS_SESSION_BUS_ADDRESS=" + ShellQuote(address_) +
                            " dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                            "org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus";
  // Polls at most 100 times, 100 ms apart (about 10 s); a failed fork leaves standIn_ negative and
  // skips the loop.
  for (int i = 0; i < 100 && standIn_ > 0 && !running_; ++i) {
    running_ = RunShell(query).output.find("boolean true") != std::string::npos;
    if (!running_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

AccessibilityBus::~AccessibilityBus() { StopProcess(standIn_); }

std::string AccessibilityBus::Texts() const {
  return RunShell("DBUS_SESSION_BUS_ADDRESS=" + ShellQuote(address_) + " /usr/bin/python3 " + kScript + " texts")
      .output;
}

bool HoldsAccessible(const std::string& texts, const std::string& role, const std::string& text, bool description) {
  std::istringstream lines(texts);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t name = line.find('\t');
    if (name == std::string::npos || line.compare(0, name, role) != 0) continue;
    const std::size_t end = line.find('\t', name + 1);
    if (end == std::string::npos) continue;
    // The name lies between the two tabs and the description after the second; lines with fewer
    // than two tabs were skipped above.
    const std::string field = description ? line.substr(end + 1) : line.substr(name + 1, end - name - 1);
    if (field == Flat(text)) return true;
  }
  return false;
}

}  // namespace glimmora::testing
