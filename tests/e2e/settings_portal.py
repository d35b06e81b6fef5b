"""A desktop Settings portal of the test's own, on the session bus that DBUS_SESSION_BUS_ADDRESS
names: it owns org.freedesktop.portal.Desktop and answers org.freedesktop.portal.Settings from the
appearance settings on its command line.

Lines on standard input: "set KEY VALUE" changes a setting of org.freedesktop.appearance and
signals SettingChanged; "answer" answers the reads it holds (with --hold). On standard output:
"ready" once it owns its name, "read appearance" for every read of the appearance settings
and "read other" for any other.

    settings_portal.py [--color-scheme N] [--contrast N] [--hold | --silent | --service]

--hold keeps every read of the appearance settings unanswered until "answer"; --silent never
answers one; --service is for a bus that starts the portal when a program asks for it: it prints
nothing, reads no commands and ends with its bus. Reads of other settings (GTK's and the web
engine's own under Wayland, which they wait for without end) are answered at once, with nothing.
With neither key given, the appearance namespace is empty, as on a desktop that has no such
settings.
"""

import argparse
import os
import sys
import threading

import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

APPEARANCE = "org.freedesktop.appearance"
INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg type="as" name="namespaces" direction="in"/>
      <arg type="a{sa{sv}}" name="value" direction="out"/>
    </method>
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="ReadOne">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""
PATH = "/org/freedesktop/portal/desktop"


def say(line):
    print(line, flush=True)


class Portal:
    def __init__(self, settings, hold, silent):
        self.settings = settings
        self.hold = hold
        self.silent = silent
        self.held = []
        self.ignored = []
        self.bus = None

    @staticmethod
    def asks_for_appearance(method, parameters):
        if method != "ReadAll":
            return parameters.unpack()[0] == APPEARANCE
        namespaces = parameters.unpack()[0]
        return not namespaces or any(
            n == APPEARANCE or (n.endswith("*") and APPEARANCE.startswith(n[:-1]))
            for n in namespaces)

    def reply(self, invocation, method, parameters):
        if method == "ReadAll":
            wanted = self.asks_for_appearance(method, parameters)
            values = {k: GLib.Variant("u", v) for k, v in self.settings.items()}
            answer = {APPEARANCE: values} if wanted and values else {}
            invocation.return_value(GLib.Variant("(a{sa{sv}})", (answer,)))
            return
        namespace, key = parameters.unpack()
        if namespace != APPEARANCE or key not in self.settings:
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound",
                                         "Requested setting not found")
            return
        value = GLib.Variant("u", self.settings[key])
        invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", value) if method == "Read"
                                                     else value,)))

    def on_call(self, bus, sender, path, interface, method, parameters, invocation):
        if not self.asks_for_appearance(method, parameters):
            say("read other")
            self.reply(invocation, method, parameters)
            return
        say("read appearance")
        if self.silent:
            # Kept, so that the call is never answered, not even with an error.
            self.ignored.append(invocation)
        elif self.hold:
            self.held.append((invocation, method, parameters))
        else:
            self.reply(invocation, method, parameters)

    def on_property(self, bus, sender, path, interface, name):
        return GLib.Variant("u", 2)

    def command(self, line):
        words = line.split()
        if words[:1] == ["set"] and len(words) == 3:
            self.settings[words[1]] = int(words[2])
            self.bus.emit_signal(None, PATH, "org.freedesktop.portal.Settings", "SettingChanged",
                                 GLib.Variant("(ssv)", (APPEARANCE, words[1],
                                                        GLib.Variant("u", int(words[2])))))
            self.bus.flush_sync(None)
            say("signalled " + words[1])
        elif words == ["answer"]:
            held, self.held = self.held, []
            for invocation, method, parameters in held:
                self.reply(invocation, method, parameters)
            self.bus.flush_sync(None)
            say("answered")
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--color-scheme", type=int)
    parser.add_argument("--contrast", type=int)
    parser.add_argument("--hold", action="store_true")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--service", action="store_true")
    args = parser.parse_args()
    if args.service:
        sys.stdout = open(os.devnull, "w")
    settings = {}
    if args.color_scheme is not None:
        settings["color-scheme"] = args.color_scheme
    if args.contrast is not None:
        settings["contrast"] = args.contrast
    portal = Portal(settings, args.hold, args.silent)
    loop = GLib.MainLoop()
    portal.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    portal.bus.register_object(PATH, info, portal.on_call, portal.on_property, None)
    Gio.bus_own_name_on_connection(portal.bus, "org.freedesktop.portal.Desktop",
                                   Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: say("ready"), lambda *_: loop.quit())

    def read_commands():
        for line in sys.stdin:
            GLib.idle_add(portal.command, line)
        GLib.idle_add(loop.quit)
    if not args.service:
        threading.Thread(target=read_commands, daemon=True).start()
    loop.run()


if __name__ == "__main__":
    main()
