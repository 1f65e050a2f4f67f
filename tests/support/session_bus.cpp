#include "tests/support/session_bus.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/support/shell_command.h"
#include "tests/support/temp_directory.h"
#include "tests/support/xvfb_session.h"

namespace glimmora::testing {
namespace {

constexpr const char* kPortalScript = GLIMMORA_SOURCE_DIR "/tests/doubles/global_shortcuts_portal.py";

// Runs `command` with /bin/sh in a child with `address` as its session bus.
pid_t Spawn(const std::string& command, const std::string& address) {
  // The parent gets the child's pid, or -1 if fork failed. The child sets its bus address and
  // becomes sh, exiting with 127 if exec fails.
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace

SessionBus::SessionBus() {
  char pattern[] = "/tmp/glimmora-bus-XXXXXX";
  // On failure dir_ and address_ stay empty and daemon_ stays -1, so Running() is false.
  if (mkdtemp(pattern) == nullptr) return;
  dir_ = pattern;
  address_ = "unix:path=" + dir_ + "/bus";
  const std::string daemon =
      "ip link set lo up && exec dbus-daemon --session --nofork --nopidfile --address=" + ShellQuote(address_) + " >" +
      ShellQuote(dir_ + "/daemon.log") + " 2>&1";
  // Each stage execs the next: sh becomes unshare, unshare becomes sh, and that sh becomes
  // dbus-daemon. So daemon_ is the daemon's own pid, and signals sent to it reach the daemon.
  daemon_ = Spawn("exec unshare -n sh -c " + ShellQuote(daemon), address_);
  // The socket file appears once the daemon listens.
  for (int i = 0; i < 100 && !std::filesystem::exists(dir_ + "/bus"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // If the socket has not appeared after about 10 s, the child is stopped rather than left running
  // without a bus.
  if (!std::filesystem::exists(dir_ + "/bus")) StopProcess(daemon_);
}

SessionBus::~SessionBus() {
  StopProcess(portal_);
  StopProcess(daemon_);
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

void SessionBus::PointClientsHere() const { setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1); }

bool SessionBus::StartPortal(bool decline, bool tray) {
  // Refuses without a bus, or while a portal pid is still held.
  if (!Running() || portal_ > 0) return false;
  portal_ =
      Spawn(std::string("exec unshare -n /usr/bin/python3 ") + kPortalScript + " " + ShellQuote(dir_ + "/portal.log") +
                (decline ? " --decline" : "") + (tray ? " --tray" : "") + " 2>>" + ShellQuote(dir_ + "/portal.err"),
            address_);
  // Polls NameHasOwner about every 100 ms, up to 100 times. A portal that never takes the name is
  // left running.
  const std::string query = "DBUS_SESSION_BUS_ADDRESS=" + ShellQuote(address_) +
                            " dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                            "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.portal.Desktop";
  for (int i = 0; i < 100; ++i) {
    if (RunShell(query).output.find("boolean true") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

void SessionBus::StopPortal() { StopProcess(portal_); }

std::string SessionBus::PortalLog() const { return ReadFileBytes(dir_ + "/portal.log").value_or(""); }

bool SessionBus::Activate(const std::string& shortcut) const {
  // The shortcut is quoted separately from the string: prefix; the shell joins them into one
  // argument.
  return CallPortal("Activate", "string:" + ShellQuote(shortcut));
}

bool SessionBus::Deactivate(const std::string& shortcut) const {
  return CallPortal("Deactivate", "string:" + ShellQuote(shortcut));
}

bool SessionBus::CloseSession() const { return CallPortal("CloseSession"); }

bool SessionBus::Revoke(const std::string& shortcut, bool listed) const {
  return CallPortal("Revoke", "string:" + ShellQuote(shortcut) + (listed ? " boolean:true" : " boolean:false"));
}

// dbus-send --print-reply exits 0 only when the call got a reply that is not an error.
bool SessionBus::CallPortal(const std::string& method, const std::string& arguments) const {
  return RunShell("DBUS_SESSION_BUS_ADDRESS=" + ShellQuote(address_) +
                  " dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop "
                  "/org/freedesktop/portal/desktop org.glimmora.PortalStandIn." +
                  method + " " + arguments)
             .exitCode == 0;
}

}  // namespace glimmora::testing
