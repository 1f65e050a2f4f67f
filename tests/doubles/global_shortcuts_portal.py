#!/usr/bin/python3
"""A stand-in for the desktop's GlobalShortcuts portal on the session bus that
DBUS_SESSION_BUS_ADDRESS names, for tests.

It owns org.freedesktop.portal.Desktop and answers CreateSession and BindShortcuts the way
the portal does: the call returns a Request object path, and the answer comes as that
object's Response signal. Each session is an org.freedesktop.portal.Session object at its
handle; a session binds once, and only the current session binds. Every shortcut bound is
written to the log file as one line "bind ID TRIGGER DESCRIPTION" (UTF-8). Like the real
portal it forgets its sessions when it ends, so a test restarts it by stopping its process.
The test drives it through the org.glimmora.PortalStandIn interface on the same object:
  Activate(s id)    emits Activated for the current session; an error until the answer to
                    its BindShortcuts has been sent, so that a client sees the answer first
  Deactivate(s id)  emits Deactivated, likewise
  CloseSession()    closes the current session: Closed on the session object
  Revoke(s id, b listed)  the user takes the shortcut away: ShortcutsChanged with the bound
                    shortcuts, that one left out, or listed with an empty trigger

  global_shortcuts_portal.py LOG [--decline] [--tray]
--decline answers BindShortcuts with response 1 (the user declined).
--tray also stands in for a desktop's tray: org.kde.StatusNotifierWatcher with a host, which
logs "tray SERVICE" for every StatusNotifierItem registered.
"""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REQUEST = "org.freedesktop.portal.Request"
SESSION = "org.freedesktop.portal.Session"
STAND_IN = "org.glimmora.PortalStandIn"


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass


class Session(dbus.service.Object):
    def __init__(self, bus, path, sessions):
        super().__init__(bus, path)
        self.path = path
        self.sessions = sessions
        sessions[path] = self
        self.bound = None  # the shortcuts as reported: (id, {description, trigger_description})
        self.answered = False

    @dbus.service.signal(SESSION, signature="a{sv}")
    def Closed(self, details):
        pass

    @dbus.service.method(SESSION)
    def Close(self):
        del self.sessions[self.path]
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, bus, log, decline):
        super().__init__(bus, PATH)
        self.bus = bus
        self.log = log
        self.decline = decline
        self.sessions = {}
        self.session = None  # the session made last

    def answer(self, sender, options, response, results, then=None):
        token = options.get("handle_token", "t")
        path = "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)
        request = Request(self.bus, path)

        def respond():
            request.Response(dbus.UInt32(response), dbus.Dictionary(results, signature="sv"))
            request.remove_from_connection()
            if then:
                then()
            return False

        GLib.timeout_add(20, respond)
        return dbus.ObjectPath(path)

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        token = options.get("session_handle_token", "s")
        path = "%s/session/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)
        if path in self.sessions:
            raise dbus.exceptions.DBusException("session %s exists" % path,
                                                name="org.freedesktop.DBus.Error.InvalidArgs")
        self.session = Session(self.bus, path, self.sessions)
        return self.answer(sender, options, 0, {"session_handle": dbus.String(path)})

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o", sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent, options, sender=None):
        if self.session is None or self.session.path != session or self.session.bound is not None:
            raise dbus.exceptions.DBusException("no session %s to bind" % session,
                                                name="org.freedesktop.DBus.Error.InvalidArgs")
        current = self.session
        for shortcut_id, properties in shortcuts:
            self.log.write("bind %s %s %s\n" % (shortcut_id, properties.get("preferred_trigger", ""),
                                               properties.get("description", "")))
        self.log.flush()
        current.bound = [(i, {"description": p.get("description", ""),
                              "trigger_description": p.get("preferred_trigger", "")}) for i, p in shortcuts]

        def answered():
            current.answered = True

        if self.decline:
            return self.answer(sender, options, 1, {}, answered)
        return self.answer(sender, options, 0, {"shortcuts": self.shortcuts(current.bound)}, answered)

    @staticmethod
    def shortcuts(bound):
        return dbus.Array([(i, dbus.Dictionary(p, signature="sv")) for i, p in bound], signature="(sa{sv})")

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Deactivated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(SHORTCUTS, signature="oa(sa{sv})")
    def ShortcutsChanged(self, session, shortcuts):
        pass

    def answered_session(self):
        if self.session is None or self.session.path not in self.sessions or not self.session.answered:
            raise dbus.exceptions.DBusException("no bound session", name="org.freedesktop.DBus.Error.Failed")
        return dbus.ObjectPath(self.session.path)

    @dbus.service.method(STAND_IN, in_signature="s")
    def Activate(self, shortcut_id):
        self.Activated(self.answered_session(), shortcut_id, dbus.UInt64(0), dbus.Dictionary({}, signature="sv"))

    @dbus.service.method(STAND_IN, in_signature="s")
    def Deactivate(self, shortcut_id):
        self.Deactivated(self.answered_session(), shortcut_id, dbus.UInt64(0), dbus.Dictionary({}, signature="sv"))

    @dbus.service.method(STAND_IN)
    def CloseSession(self):
        self.answered_session()
        session = self.session
        self.session = None
        session.Closed(dbus.Dictionary({}, signature="sv"))
        session.Close()

    @dbus.service.method(STAND_IN, in_signature="sb")
    def Revoke(self, shortcut_id, listed):
        path = self.answered_session()
        bound = self.session.bound
        if listed:
            for i, properties in bound:
                if i == shortcut_id:
                    properties["trigger_description"] = ""
        else:
            bound[:] = [(i, p) for i, p in bound if i != shortcut_id]
        self.ShortcutsChanged(path, self.shortcuts(bound))


WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_XML = """<node><interface name="org.kde.StatusNotifierWatcher">
<method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
<method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
<property name="RegisteredStatusNotifierItems" type="as" access="read"/>
<property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
<property name="ProtocolVersion" type="i" access="read"/>
<signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
</interface>
<interface name="org.freedesktop.DBus.Properties">
<method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
<method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
</interface></node>"""


class Watcher(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.log = log
        self.items = []

    @dbus.service.method("org.freedesktop.DBus.Introspectable", out_signature="s")
    def Introspect(self):
        return WATCHER_XML

    def properties(self):
        return {"RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
                "IsStatusNotifierHostRegistered": dbus.Boolean(True), "ProtocolVersion": dbus.Int32(0)}

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.properties()[name]

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties()

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        self.items.append(service)
        self.log.write("tray %s\n" % service)
        self.log.flush()
        self.StatusNotifierItemRegistered(service)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    log = open(sys.argv[1], "a", encoding="utf-8")
    portal = Portal(bus, log, "--decline" in sys.argv[2:])
    names = []
    if "--tray" in sys.argv[2:]:
        watcher = Watcher(bus, log)
        names.append(dbus.service.BusName(WATCHER, bus))
    # The portal's name last: once it is owned, everything answers.
    names.append(dbus.service.BusName("org.freedesktop.portal.Desktop", bus))
    GLib.MainLoop().run()
    del names, portal


if __name__ == "__main__":
    main()
