#!/usr/bin/python3
"""A stand-in for the desktop's GlobalShortcuts portal on the session bus that
DBUS_SESSION_BUS_ADDRESS names, for tests.

It owns org.freedesktop.portal.Desktop and answers CreateSession and BindShortcuts the way
the portal does: the call returns a Request object path, and the answer comes as that
object's Response signal. Every shortcut bound is written to the log file as one line
"bind ID TRIGGER DESCRIPTION" (UTF-8). The test makes a shortcut fire through the
org.glimmora.PortalStandIn interface on the same object:
  Activate(s id)    emits Activated for the bound session
  Deactivate(s id)  emits Deactivated

  global_shortcuts_portal.py LOG [--decline]
--decline answers BindShortcuts with response 1 (the user declined).
"""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REQUEST = "org.freedesktop.portal.Request"
STAND_IN = "org.glimmora.PortalStandIn"


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass


class Portal(dbus.service.Object):
    def __init__(self, bus, log, decline):
        super().__init__(bus, PATH)
        self.bus = bus
        self.log = log
        self.decline = decline
        self.session = None

    def answer(self, sender, options, response, results):
        token = options.get("handle_token", "t")
        path = "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)
        request = Request(self.bus, path)

        def respond():
            request.Response(dbus.UInt32(response), dbus.Dictionary(results, signature="sv"))
            request.remove_from_connection()
            return False

        GLib.timeout_add(20, respond)
        return dbus.ObjectPath(path)

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        token = options.get("session_handle_token", "s")
        self.session = "%s/session/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)
        return self.answer(sender, options, 0, {"session_handle": dbus.String(self.session)})

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o", sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent, options, sender=None):
        for shortcut_id, properties in shortcuts:
            self.log.write("bind %s %s %s\n" % (shortcut_id, properties.get("preferred_trigger", ""),
                                               properties.get("description", "")))
        self.log.flush()
        if self.decline:
            return self.answer(sender, options, 1, {})
        bound = dbus.Array([(i, {"description": p.get("description", ""), "trigger_description":
                                 p.get("preferred_trigger", "")}) for i, p in shortcuts], signature="(sa{sv})")
        return self.answer(sender, options, 0, {"shortcuts": bound})

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Deactivated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.method(STAND_IN, in_signature="s")
    def Activate(self, shortcut_id):
        self.Activated(dbus.ObjectPath(self.session), shortcut_id, dbus.UInt64(0), dbus.Dictionary({}, signature="sv"))

    @dbus.service.method(STAND_IN, in_signature="s")
    def Deactivate(self, shortcut_id):
        self.Deactivated(dbus.ObjectPath(self.session), shortcut_id, dbus.UInt64(0),
                         dbus.Dictionary({}, signature="sv"))


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    log = open(sys.argv[1], "a", encoding="utf-8")
    portal = Portal(bus, log, "--decline" in sys.argv[2:])
    # The name last: once it is owned, the portal answers.
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
    GLib.MainLoop().run()
    del name, portal


if __name__ == "__main__":
    main()
