"""Prints, as JSON, the accessible tree that a running program shows over AT-SPI.

Run with Debian's python3, which has the AT-SPI bindings (python3-gi, gir1.2-atspi-2.0), on the
session bus that the program uses: atspi_tree.py PID. Prints null while no application of that
process is on the bus.
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def node(accessible):
    role = accessible.get_role_name()
    entry = {
        "role": role,
        "name": accessible.get_name(),
        "states": sorted(Atspi.StateType(s).value_nick
                         for s in accessible.get_state_set().get_states()),
        "children": [],
    }
    text = accessible.get_text_iface() if not role.startswith("menu") else None
    if text is not None:
        entry["text"] = Atspi.Text.get_text(text, 0, Atspi.Text.get_character_count(text))
    if role == "menu item":
        extents = accessible.get_extents(Atspi.CoordType.WINDOW)
        entry["extents"] = [extents.x, extents.y, extents.width, extents.height]
        entry["keyshortcuts"] = (accessible.get_attributes() or {}).get("keyshortcuts")
    for i in range(accessible.get_child_count()):
        try:
            child = accessible.get_child_at_index(i)
            if child is not None:
                entry["children"].append(node(child))
        except GLib.Error:
            # An object of a process that does not answer in time, such as the page's while its
            # process waits for the shell: it and what is under it are left out.
            pass
    return entry


def main(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(i)
        if application is not None and application.get_process_id() == pid:
            return node(application)
    return None


if __name__ == "__main__":
    try:
        print(json.dumps(main(int(sys.argv[1]))))
    except GLib.Error:
        print("null")  # the tree changed while it was read
