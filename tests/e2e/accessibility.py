"""What the program under test shows to assistive technologies, read over AT-SPI.

Each AccessibleBus is a private session bus on which only the accessibility bus can be started, so
the program's toolkit exposes its widgets there.
"""

import functools
import json
import os
import shutil
import subprocess
import tempfile

from harness import HERE, SYSTEM_PYTHON, SessionBus

ACCESSIBILITY_SERVICE = "/usr/share/dbus-1/services/org.a11y.Bus.service"


class AccessibleBus(SessionBus):
    def __init__(self, display):
        self.display = display
        # The accessibility bus that the bus starts puts its socket in the runtime directory.
        env = display.env()
        self.runtime_dir = tempfile.mkdtemp(prefix="zarv-a11y-")
        env["XDG_RUNTIME_DIR"] = self.runtime_dir
        super().__init__([ACCESSIBILITY_SERVICE], env)

    def program_env(self):
        """What a program's environment changes to expose its widgets on this bus (None removes
        a variable)."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "GTK_A11Y": None}

    def tree(self, pid):
        """The accessible tree of the application that process `pid` shows, as nested dicts
        (role, name, states, children, the text of objects that have one outside menus, and
        for menu items their extents in the window and key shortcuts); None while it is not on
        the bus."""
        env = self.display.env()
        env["DBUS_SESSION_BUS_ADDRESS"] = self.address
        result = subprocess.run([SYSTEM_PYTHON, os.path.join(HERE, "atspi_tree.py"), str(pid)],
                                env=env, capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            raise AssertionError("reading the accessible tree failed:\n" + result.stderr)
        return json.loads(result.stdout)

    def close(self):
        super().close()
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


@functools.cache
def gtk_minor_version():
    """The minor version of the GTK 4 that the system has, which the program runs on."""
    return int(subprocess.run(
        [SYSTEM_PYTHON, "-c", "import gi; gi.require_version('Gtk', '4.0'); "
         "from gi.repository import Gtk; print(Gtk.get_minor_version())"],
        capture_output=True, text=True, check=True).stdout)


def nodes(tree, role=None, name=None):
    """Every node of the tree (depth first, in order) with that role and name, when given."""
    found = []
    stack = [tree] if tree else []
    while stack:
        node = stack.pop()
        if (role is None or node["role"] == role) and (name is None or node["name"] == name):
            found.append(node)
        stack.extend(reversed(node["children"]))
    return found


def menu_entries(menu):
    """What an open menu offers, in order: each item's name, and "-" for each separator."""
    return [node["name"] if node["role"] == "menu item" else "-"
            for node in nodes(menu) if node["role"] in ("menu item", "separator")]


def context_menu(tree):
    """The open menu that is not the menu bar's: the page's context menu, or None."""
    in_bar = {id(node) for bar in nodes(tree, role="menu bar") for node in nodes(bar)}
    menus = [menu for menu in nodes(tree, role="menu")
             if id(menu) not in in_bar and nodes(menu, role="menu item")]
    return menus[0] if menus else None
