// A private D-Bus session bus for tests, with an optional stand-in for the desktop's
// GlobalShortcuts portal (tests/doubles/global_shortcuts_portal.py) on it. dbus-daemon runs
// in a network namespace of its own with only loopback and listens on a socket file in a
// private directory; both children are tracked and stopped by their process ids.
//
// Thread: one test thread. PointClientsHere changes the environment: call it before any other
// thread starts.
#pragma once

#include <sys/types.h>

#include <string>

namespace glimmora::testing {

class SessionBus {
 public:
  SessionBus();   // starts the bus; Running() says whether it did
  ~SessionBus();  // stops the portal and the bus, removes the directory
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  bool Running() const { return daemon_ > 0; }
  // "unix:path=...".
  const std::string& Address() const { return address_; }
  // Sets DBUS_SESSION_BUS_ADDRESS, so that this process and its children use this bus.
  void PointClientsHere() const;

  // Starts the stand-in portal and waits (up to about 10 s) until it owns its name. With
  // `decline` it answers BindShortcuts with "declined"; with `tray` it also stands in for a
  // desktop's tray (a StatusNotifierWatcher with a host).
  bool StartPortal(bool decline = false, bool tray = false);
  // Stops the portal's process, which forgets its sessions; StartPortal starts it again.
  void StopPortal();
  // What the portal logged: one "bind ID TRIGGER DESCRIPTION" line per shortcut bound, and
  // one "tray SERVICE" line per tray icon registered.
  std::string PortalLog() const;
  // Makes the portal emit Activated (or Deactivated) for the shortcut; true once delivered,
  // false before the portal has sent its answer to the current session's BindShortcuts.
  bool Activate(const std::string& shortcut) const;
  bool Deactivate(const std::string& shortcut) const;
  // The portal closes the current session (the Session object's Closed signal).
  bool CloseSession() const;
  // The user takes the shortcut away: ShortcutsChanged with the shortcut left out of the
  // list, or with `listed` kept in it without a trigger.
  bool Revoke(const std::string& shortcut, bool listed) const;

 private:
  bool CallPortal(const std::string& method, const std::string& arguments = "") const;

  std::string dir_;
  std::string address_;
  pid_t daemon_ = -1;
  pid_t portal_ = -1;
};

}  // namespace glimmora::testing
