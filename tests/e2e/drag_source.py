"""A GTK 4 window, outside the shell, from which a drag of one thing starts.

    python3 drag_source.py file PATH | text TEXT | link URL  [ACTIONS]

ACTIONS are the drag actions the source offers, such as "move" or "copy,move,link" (the default).

It prints "ready" once its window is shown and, when the drag ends, one JSON line: the action
a target finished the drop with ("none" if no target took it), whether the source was told to
delete what it offered (a finished "move"), whether its drop reached a target, and why the drag
was cancelled, if it was. Then it quits."""

import json
import sys

import gi

gi.require_version("Gdk", "4.0")
gi.require_version("Gtk", "4.0")
from gi.repository import Gdk, Gio, GLib, Gtk  # noqa: E402

TITLE = "zarv drag source"
ACTIONS = {Gdk.DragAction.COPY: "copy", Gdk.DragAction.MOVE: "move", Gdk.DragAction.LINK: "link"}


def content(kind, value):
    if kind == "file":
        files = Gdk.FileList.new_from_list([Gio.File.new_for_path(value)])
        return Gdk.ContentProvider.new_for_value(files)
    if kind == "text":
        return Gdk.ContentProvider.new_for_value(value)
    if kind == "link":
        return Gdk.ContentProvider.new_for_bytes("text/uri-list",
                                                 GLib.Bytes.new(f"{value}\r\n".encode()))
    raise SystemExit(f"unknown kind {kind}")


def main():
    kind, value = sys.argv[1], sys.argv[2]
    names = {name: action for action, name in ACTIONS.items()}
    offered = Gdk.DragAction(0)
    for name in (sys.argv[3] if len(sys.argv) > 3 else "copy,move,link").split(","):
        offered |= names[name]
    app = Gtk.Application(flags=Gio.ApplicationFlags.NON_UNIQUE)
    outcome = {"dropped": False, "cancelled": None}

    def began(_source, drag):
        drag.connect("drop-performed", lambda _drag: outcome.update(dropped=True))

    def cancelled(_source, _drag, reason):
        outcome["cancelled"] = reason.value_nick
        return False

    def ended(_source, drag, deleted):
        # GDK's Wayland drags start with "copy" selected (gdk_wayland_drag_init) whatever the
        # target says, so only a drag that was not cancelled has an action that a target chose.
        finished = outcome["cancelled"] is None
        outcome["action"] = ACTIONS.get(drag.get_selected_action(), "none") if finished else "none"
        outcome["deleted"] = deleted
        print(json.dumps(outcome), flush=True)
        app.quit()

    def activate(app):
        window = Gtk.ApplicationWindow(application=app, title=TITLE)
        window.set_default_size(200, 200)
        area = Gtk.Label(label=f"drag {kind}")
        source = Gtk.DragSource(actions=offered)
        source.connect("prepare", lambda *_: content(kind, value))
        source.connect("drag-begin", began)
        source.connect("drag-cancel", cancelled)
        source.connect("drag-end", ended)
        area.add_controller(source)
        window.set_child(area)
        window.connect("map", lambda *_: print("ready", flush=True))
        window.present()

    app.connect("activate", activate)
    app.run([])


if __name__ == "__main__":
    main()
