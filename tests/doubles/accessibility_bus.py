#!/usr/bin/python3
"""A stand-in for the desktop's accessibility bus on the session bus that
DBUS_SESSION_BUS_ADDRESS names, and a screen reader's view of what it carries, for tests.

  accessibility_bus.py serve
owns org.a11y.Bus and says that a screen reader runs (org.a11y.Status): toolkits then put
their accessible objects on the bus GetAddress names, which is the session bus itself.

  accessibility_bus.py texts
prints, for every application on that bus, each accessible object under its root as one line
"ROLE<TAB>NAME<TAB>DESCRIPTION" (UTF-8; tabs and line breaks in the texts become spaces).
"""

import os
import sys

import dbus

ROOT = "/org/a11y/atspi/accessible/root"
ACCESSIBLE = "org.a11y.atspi.Accessible"
TIMEOUT = 2  # seconds for each call; a busy program answers in milliseconds


def serve():
    import dbus.mainloop.glib
    import dbus.service
    from gi.repository import GLib

    class Bus(dbus.service.Object):
        @dbus.service.method("org.a11y.Bus", out_signature="s")
        def GetAddress(self):
            return os.environ["DBUS_SESSION_BUS_ADDRESS"]

        @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
        def Get(self, interface, name):
            return dbus.Boolean(True)

        @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="s", out_signature="a{sv}")
        def GetAll(self, interface):
            return {"IsEnabled": dbus.Boolean(True), "ScreenReaderEnabled": dbus.Boolean(True)}

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    stand_in = Bus(bus, "/org/a11y/bus")
    name = dbus.service.BusName("org.a11y.Bus", bus)
    GLib.MainLoop().run()
    del name, stand_in


def flat(text):
    return " ".join(str(text).split())


def walk(bus, service, path, depth, out):
    if depth > 30:
        return
    node = bus.get_object(service, path, introspect=False)
    accessible = dbus.Interface(node, ACCESSIBLE)
    properties = dbus.Interface(node, "org.freedesktop.DBus.Properties")
    role = accessible.GetRoleName(timeout=TIMEOUT)
    name = properties.Get(ACCESSIBLE, "Name", timeout=TIMEOUT)
    description = properties.Get(ACCESSIBLE, "Description", timeout=TIMEOUT)
    out.append("%s\t%s\t%s" % (flat(role), flat(name), flat(description)))
    for child_service, child_path in accessible.GetChildren(timeout=TIMEOUT):
        walk(bus, child_service, child_path, depth + 1, out)


def texts():
    bus = dbus.SessionBus()
    names = dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"), "org.freedesktop.DBus")
    out = []
    for name in names.ListNames():
        if not name.startswith(":") or name == bus.get_unique_name():
            continue
        try:
            walk(bus, name, ROOT, 0, out)
        except dbus.exceptions.DBusException:
            continue  # a connection without accessible objects
    sys.stdout.buffer.write("".join(line + "\n" for line in out).encode("utf-8"))


if __name__ == "__main__":
    serve() if sys.argv[1:] == ["serve"] else texts()
