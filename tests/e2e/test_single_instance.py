import os
import signal
import sqlite3
import tempfile
import shutil
import unittest

from harness import WAYLAND, ShellTestCase, wait_until

STORE = ("--url", "instance/store.html")


class SingleInstanceTest(ShellTestCase):
    """One running program per user: a second launch hands over to the first over the session
    bus, and without a bus the data directory's lock keeps a second process out of the data."""

    def make_home(self):
        home = tempfile.mkdtemp(prefix="zarv-home-")
        self.addCleanup(shutil.rmtree, home, True)
        return home

    def data_dir(self, home):
        return os.path.join(home, "data", "io.halvex.terminal")

    def window_state(self, window):
        return self.display.run("xprop", "-id", str(window), "_NET_WM_STATE").stdout

    def test_a_second_launch_on_the_bus_brings_the_first_window_forward_and_ends_with_0(self):
        bus, home = self.session_bus(), self.make_home()
        first = self.start(home=home, bus=bus)
        self.server.report(where=lambda r: r["event"] == "load")
        window = self.main_window()
        self.assertEqual(self.display.app_id(window), "io.halvex.terminal")
        # Another program's window takes the focus: a run of its own, on no bus and other data.
        self.start("--url", "about.html")
        self.server.report(where=lambda r: r["event"] == "load" and r["page"] == "/about.html")
        other = wait_until(lambda: [w for w in self.display.windows() if w != window],
                           message="the other program's window")[0]
        self.display.activate(other)
        if not WAYLAND:  # sway has no minimised windows
            self.display.run("xdotool", "windowminimize", "--sync", str(window))
            wait_until(lambda: "_NET_WM_STATE_HIDDEN" in self.window_state(window),
                       message="the window to be minimised")

        # Started as the desktop's launcher starts it: the window it brings forward may take the
        # focus from the other program's.
        second = self.start(home=home, bus=bus, environment=self.display.launch_environment())
        self.assertEqual(second.wait(20), 0)
        self.assertEqual(second.stderr, "")
        wait_until(lambda: self.display.focused(window), message="the first window to be focused")
        if not WAYLAND:
            self.assertNotIn("_NET_WM_STATE_HIDDEN", self.window_state(window))
        self.assertEqual(sorted(self.display.windows()), sorted([window, other]))
        self.assertTrue(first.running())
        self.assertEqual(first.stderr, "")

    def test_two_launches_at_once_on_a_fresh_store_keep_every_value(self):
        bus, home = self.session_bus(), self.make_home()
        shells = [self.start(*STORE, home=home, bus=bus) for _ in range(2)]
        ended = wait_until(lambda: [s for s in shells if not s.running()],
                           message="the second launch to end")
        self.assertEqual([s.wait() for s in ended], [0])
        self.assertEqual(ended[0].stderr, "")
        stored = self.server.report(where=lambda r: r["event"] in ("stored", "store-failed"))
        self.assertEqual(stored["event"], "stored", stored)
        self.assertEqual(len(self.display.windows()), 1)
        survivor = next(s for s in shells if s.running())
        survivor.close()

        again = self.start(*STORE, home=home)
        found = self.server.report(where=lambda r: r["event"] == "stored")["found"]
        key = "zarv-" + stored["token"]
        self.assertEqual(found["local"], [key])
        self.assertEqual(found["indexeddb"], [key])
        self.assertIn(key + "=kept", found["cookies"])
        again.close()
        with sqlite3.connect(os.path.join(self.data_dir(home), "cookies.sqlite")) as db:
            rows = db.execute("SELECT value FROM moz_cookies WHERE name = 'zarv-shared'").fetchall()
        self.assertEqual(len(rows), 1, rows)

    def test_without_a_bus_a_second_start_on_the_same_data_fails_and_the_first_keeps_working(self):
        home = self.make_home()
        first = self.start(home=home)
        self.server.report(where=lambda r: r["event"] == "load")
        window = self.main_window()
        requests = len(self.server.requests)

        second = self.start(home=home)
        self.assertEqual(second.wait(20), 101)
        self.assertEqual(second.stderr.splitlines(), [
            "ZARV Terminal failed to start: another instance is already running with the data "
            "directory " + self.data_dir(home)])
        self.assertEqual(len(self.server.requests), requests)
        self.assertEqual(self.display.windows(), [window])

        # The first still answers: closing its window ends it as usual.
        self.display.close_window(window)
        self.assertEqual(first.wait(20), 0)
        self.assertEqual(first.stderr, "")

    def test_a_lock_left_by_a_killed_program_does_not_block_the_next_start(self):
        home = self.make_home()
        first = self.start(home=home)
        self.server.report(where=lambda r: r["event"] == "load")
        first.process.send_signal(signal.SIGKILL)
        first.wait(20)
        self.start(home=home)
        self.server.report(where=lambda r: r["event"] == "load")


if __name__ == "__main__":
    unittest.main()
