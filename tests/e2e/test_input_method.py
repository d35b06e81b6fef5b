"""Typing through an input method on the terminal page: Debian's ibus with its Chinese engine
(libpinyin), as a person in China types. What the engine commits reaches the pty and nothing else
does, and its candidates show just below the cursor's row, where they cover nothing typed."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from harness import WAYLAND, SessionBus, wait_until
from terminal import TerminalTestCase

IBUS_UI = "/usr/libexec/ibus-ui-gtk3"


def ibus_version():
    found = re.search(r"(\d+)\.(\d+)\.(\d+)", subprocess.run(
        ["ibus", "version"], capture_output=True, text=True).stdout)
    return tuple(map(int, found.groups())) if found else ()


@unittest.skipIf(WAYLAND, "the compositor places the input method's windows under Wayland, "
                 "where a client cannot ask for a place")
@unittest.skipUnless(shutil.which("ibus-daemon") and os.path.exists(IBUS_UI),
                     "ibus is not installed")
class InputMethodTest(TerminalTestCase):
    def setUp(self):
        super().setUp()
        folder = tempfile.mkdtemp(prefix="zarv-ibus-")
        self.addCleanup(shutil.rmtree, folder, True)
        bus = SessionBus()
        self.addCleanup(bus.close)
        # ibus keeps its settings in memory and its address in this folder.
        self.ibus_env = dict(self.display.env(), HOME=folder, XDG_CONFIG_HOME=folder,
                             XDG_CACHE_HOME=folder, GSETTINGS_BACKEND="memory",
                             DBUS_SESSION_BUS_ADDRESS=bus.address)
        daemon = subprocess.Popen(
            ["ibus-daemon", "--panel", IBUS_UI, "--config", "/usr/libexec/ibus-memconf"],
            env=self.ibus_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(daemon.wait)
        self.addCleanup(daemon.terminate)
        wait_until(lambda: self.ibus("address").stdout.strip(), message="ibus")

    def ibus(self, *args):
        return subprocess.run(["ibus", *args], env=self.ibus_env, capture_output=True, text=True)

    def chinese(self):
        """Whether ibus's engine is the Chinese one; if not, asks for it (it answers with a
        failure while the engine starts)."""
        if self.ibus("engine").stdout.strip() == "libpinyin":
            return True
        self.ibus("engine", "libpinyin")
        return False

    def candidates(self):
        """Where the input method's candidate window is on the screen, once it shows."""
        shown = self.display.run("xdotool", "search", "--onlyvisible", "--name", "^ibus-ui-gtk3$")
        windows = [int(w) for w in shown.stdout.split()]
        return self.display.geometry(windows[0]) if windows else None

    def test_chinese_reaches_the_pty_and_the_candidates_show_below_the_cursor(self):
        # The input method's module learns that ibus runs from the session bus, and its address
        # from a file of the configuration folder.
        self.open_terminal(environment={
            "GTK_IM_MODULE": "ibus", "XDG_CONFIG_HOME": self.ibus_env["XDG_CONFIG_HOME"],
            "DBUS_SESSION_BUS_ADDRESS": self.ibus_env["DBUS_SESSION_BUS_ADDRESS"]})
        wait_until(self.chinese, message="ibus's Chinese engine")
        # The candidates follow the cursor as the letters go to the input method.
        self.display.type("n")
        wait_until(self.candidates, message="the candidate window")
        self.display.type("ihao")
        with self.subTest("the candidates' place"):
            if ibus_version() < (1, 5, 28):
                self.skipTest("ibus before 1.5.28 gives its candidate window the height of the "
                              "whole window of a GTK 4 program as the cursor's")
            # The cursor is at the prompt's end (column 2 of the first row) when the typing starts.
            left, top = self.display.geometry(self.window)[:2]
            top += self.page_origin_in_window(self.window)
            cell_width = self.ready["screen"][2] / self.ready["cols"]
            cell_height = self.ready["screen"][3] / self.ready["rows"]
            cursor_x = left + self.ready["screen"][0] + 2 * cell_width
            cursor_bottom = top + self.ready["screen"][1] + cell_height

            def below_the_cursor():
                x, y = self.candidates()[:2]
                return abs(x - cursor_x) <= 3 * cell_width and \
                    cursor_bottom - cell_height / 2 <= y <= cursor_bottom + cell_height / 2
            # The window shows first where it was, then moves to the cursor.
            try:
                wait_until(below_the_cursor, timeout=5)
            except AssertionError:
                self.fail(f"the candidates are at {self.candidates()[:2]}, the cursor's cell is "
                          f"at x {cursor_x:.0f} and ends at y {cursor_bottom:.0f}")
        self.display.key("space", "Return")
        self.assertEqual(b"".join(self.terminal.input_until(b"\r")), "你好".encode())
        self.assertEqual(self.shell.stderr, "")


if __name__ == "__main__":
    unittest.main()
