import os
import signal
import sqlite3
import tempfile
import shutil
import unittest

from harness import ShellTestCase, wait_until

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

    def active_window(self):
        active = self.display.run("xdotool", "getactivewindow").stdout.strip()
        return int(active) if active else None

    def test_a_second_launch_on_the_bus_presents_the_first_window_and_ends_with_0(self):
        bus, home = self.session_bus(), self.make_home()
        first = self.start(home=home, bus=bus)
        self.server.report(where=lambda r: r["event"] == "load")
        window = self.main_window()
        self.assertIn('"io.halvex.terminal"', self.display.run(
            "xprop", "-id", str(window), "_GTK_APPLICATION_ID").stdout)
        self.display.run("xdotool", "windowminimize", "--sync", str(window))
        wait_until(lambda: "_NET_WM_STATE_HIDDEN" in self.window_state(window),
                   message="the window to be minimised")

        second = self.start(home=home, bus=bus)
        self.assertEqual(second.wait(20), 0)
        self.assertEqual(second.stderr, "")
        wait_until(lambda: "_NET_WM_STATE_HIDDEN" not in self.window_state(window),
                   message="the first window to come back")
        wait_until(lambda: self.active_window() == window, message="the first window to be active")
        self.assertEqual(self.display.windows(), [window])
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
        self.display.run("wmctrl", "-i", "-c", hex(window))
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
