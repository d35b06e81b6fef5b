"""The desktop's dark style, contrast and languages, as the shell takes them from a Settings portal
of the test's own on the program's session bus and from its environment."""

import os
import queue
import subprocess
import tempfile
import threading
import unittest

from harness import HERE, QUIT_TIMEOUT, SYSTEM_PYTHON, WAYLAND, ShellTestCase, wait_until

PAGE = "/appearance.html"
# What GTK prints when the user's locale is not installed here (only C.UTF-8 is).
LOCALE_WARNING = "Locale not supported by C library."


class SettingsPortal:
    """settings_portal.py on `bus`, started with these arguments."""

    def __init__(self, bus, *args):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus.address)
        self.process = subprocess.Popen(
            [SYSTEM_PYTHON, os.path.join(HERE, "settings_portal.py"), *args], env=env,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.expect("ready")

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())

    def expect(self, wanted, timeout=20.0):
        """Waits for the portal to print the line `wanted`; earlier lines are dropped."""
        while True:
            try:
                line = self.lines.get(timeout=timeout)
            except queue.Empty:
                raise AssertionError(f"the portal did not say {wanted!r}") from None
            if line == wanted:
                return

    def send(self, command, answer):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        self.expect(answer)

    def set(self, key, value):
        self.send(f"set {key} {value}", "signalled " + key)

    def close(self):
        self.process.stdin.close()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()


class DesktopSettingsTest(ShellTestCase):
    def portal(self, *args):
        bus = self.session_bus(portal=False)
        portal = SettingsPortal(bus, *args)
        self.addCleanup(portal.close)
        return bus, portal

    def open_page(self, bus=None, **kwargs):
        shell = self.start("--url", PAGE[1:], bus=bus, **kwargs)
        look = self.server.report(where=lambda r: r.get("event") == "look")
        return shell, look

    def change(self, **wanted):
        """The page's next report of a changed media query after which it shows what is wanted."""
        return self.server.report(where=lambda r: r.get("event") == "change" and all(
            r[name] == value for name, value in wanted.items()))

    def quit(self, shell):
        """Ends the program as Quit does and gives what it printed on standard error."""
        shell.send("quit")
        self.assertEqual(shell.wait(QUIT_TIMEOUT), 0)
        return shell.stderr

    def bar_colour(self):
        """The colour of the menu bar at its right end, where no menu title is."""
        x, y, width, _ = self.display.geometry(self.main_window())
        return self.screen_colour(x + width - 30, y + 4)

    def wait_for_bar(self, condition, what):
        """The menu bar's colour once `condition` holds for it."""
        def seen():
            colour = self.bar_colour()
            return colour if condition(colour) else None
        return wait_until(seen, message="a menu bar " + what)

    def settled(self, look, **wanted):
        """Waits until the page shows what is wanted: at its load, or after a change that came
        when the portal's answer reached the shell after the page had loaded."""
        if any(look[name] != value for name, value in wanted.items()):
            self.change(**wanted)

    def test_a_dark_desktop_darkens_the_menu_bar_and_the_page_and_a_change_reaches_the_open_page(
            self):
        bus, portal = self.portal("--color-scheme", "1")
        shell, look = self.open_page(bus)
        self.settled(look, dark=True, light=False)
        self.wait_for_bar(lambda c: max(c) < 90, "in the dark style")

        portal.set("color-scheme", 2)
        changed = self.change(light=True, dark=False)
        self.wait_for_bar(lambda c: min(c) > 200, "in the light style")
        # The same document saw the change: the page was not loaded again.
        self.assertEqual(changed["documentId"], look["documentId"])

        portal.set("color-scheme", 1)
        self.change(dark=True)
        self.wait_for_bar(lambda c: max(c) < 90, "in the dark style again")
        # No preference gives the toolkit's own default back, which is light here.
        portal.set("color-scheme", 0)
        self.assertEqual(self.change(dark=False, light=True)["documentId"], look["documentId"])
        self.wait_for_bar(lambda c: min(c) > 200, "in the light style for no preference")
        self.assertEqual(self.server.paths().count(PAGE), 1)
        self.assertEqual(self.quit(shell), "")

    def test_higher_contrast_reaches_the_widgets_and_the_page_where_the_engine_knows_it(self):
        bus, portal = self.portal("--color-scheme", "0", "--contrast", "0")
        shell, look = self.open_page(bus)
        normal = self.wait_for_bar(lambda c: min(c) > 200, "in the light style")

        def further_from_grey(colour, than):
            return min(abs(v - 128) for v in colour) > max(abs(v - 128) for v in than)

        portal.set("contrast", 1)
        self.wait_for_bar(lambda c: further_from_grey(c, normal),
                          f"in more contrast than {normal}")
        # The dark style has its higher contrast too.
        portal.set("color-scheme", 1)
        dark_high = self.wait_for_bar(lambda c: max(c) < 90, "in the dark style")
        portal.set("contrast", 0)
        dark = self.wait_for_bar(lambda c: max(c) < 90 and c != dark_high,
                                 "dark in its usual contrast")
        self.assertTrue(further_from_grey(dark_high, dark), (dark_high, dark))
        portal.set("color-scheme", 0)
        self.wait_for_bar(lambda c: c == normal, f"back in its usual colour {normal}")

        engine = subprocess.run(
            [SYSTEM_PYTHON, os.path.join(HERE, "engine_contrast.py")],
            env=self.display.program_env(tempfile.mkdtemp(prefix="zarv-engine-")),
            capture_output=True, text=True, timeout=60)
        self.assertEqual(engine.returncode, 0, engine.stderr)
        version, engine_answer = engine.stdout.split()
        if engine_answer != "more":
            shell.close()
            self.skipTest(f"WebKitGTK {version} gives a page no (prefers-contrast: more), not even "
                          "in a bare web view under GTK's high-contrast theme (engine_contrast.py)")
        portal.set("contrast", 1)
        self.assertEqual(self.change(moreContrast=True)["documentId"], look["documentId"])
        portal.set("contrast", 0)
        self.change(moreContrast=False)
        self.assertEqual(self.quit(shell), "")

    def test_a_portal_that_holds_its_answer_holds_up_nothing_and_its_late_answer_counts(self):
        bus, portal = self.portal("--color-scheme", "1", "--hold")
        shell, look = self.open_page(bus)
        # The page loaded while the shell's read was still unanswered, in the toolkit's default.
        portal.expect("read appearance")
        self.assertFalse(look["dark"])
        portal.send("answer", "answered")
        self.assertEqual(self.change(dark=True)["documentId"], look["documentId"])
        self.wait_for_bar(lambda c: max(c) < 90, "in the dark style")
        self.assertEqual(self.quit(shell), "")

    def test_a_silent_portal_or_one_without_the_keys_leaves_the_default_and_is_still_heard(self):
        for args in (("--silent",), ()):
            with self.subTest(portal=args):
                bus, portal = self.portal(*args)
                shell, look = self.open_page(bus)
                portal.expect("read appearance")
                self.assertEqual((look["dark"], look["moreContrast"]), (False, False))
                self.wait_for_bar(lambda c: min(c) > 200, "in the light style")
                portal.set("color-scheme", 1)
                self.change(dark=True)
                self.assertEqual(self.quit(shell), "")

    def test_the_users_own_gtk_settings_stay_in_force(self):
        home = tempfile.mkdtemp(prefix="zarv-home-")
        os.makedirs(os.path.join(home, "config", "gtk-4.0"))
        with open(os.path.join(home, "config", "gtk-4.0", "settings.ini"), "w") as f:
            f.write("[Settings]\ngtk-enable-animations=false\n"
                    "gtk-application-prefer-dark-theme=true\n")
        bus, portal = self.portal("--color-scheme", "2")
        # Under Wayland GTK takes animations from the desktop's own settings over settings.ini
        # (GSettings, or GTK 4.18 the portal), and the scale from the compositor.
        environment = {} if WAYLAND else {"GDK_SCALE": "2"}
        shell, look = self.open_page(bus, home=home, environment=environment)
        if not WAYLAND:
            self.assertTrue(look["reducedMotion"])
            self.assertEqual(look["pixelRatio"], 2)
        # The portal's light wins over the user's dark; with no preference the user's own is back.
        self.settled(look, dark=False)
        portal.set("color-scheme", 0)
        self.change(dark=True)
        portal.set("color-scheme", 2)
        self.change(dark=False)
        self.assertEqual(self.quit(shell), "")

    def test_the_page_and_its_requests_get_the_users_languages_in_order(self):
        cases = [
            ({"LANGUAGE": "fr_FR:de", "LANG": "de_DE.UTF-8"}, ["fr-FR", "fr", "de"]),
            ({"LANG": "de_DE.UTF-8"}, ["de-DE", "de"]),
            ({"LC_ALL": "pt_BR.UTF-8", "LANG": "de_DE.UTF-8"}, ["pt-BR", "pt"]),
            ({"LANG": "C.UTF-8"}, ["en-US"]),
        ]
        for variables, languages in cases:
            with self.subTest(**variables):
                environment = {"LANGUAGE": None, "LC_ALL": None, "LC_MESSAGES": None,
                               "LANG": None, **variables}
                before = len(self.server.requests)
                shell, look = self.open_page(environment=environment)
                self.assertEqual(look["languages"], languages)
                self.assertEqual(look["language"], languages[0])
                self.assertTrue(look["languagesStay"])
                headers = [h for (_, path), h in zip(self.server.requests[before:],
                                                     self.server.httpd.request_headers[before:])
                           if path == PAGE]
                accepted = [item.split(";")[0].strip()
                            for item in headers[0]["Accept-Language"].split(",")]
                self.assertEqual(accepted, languages)
                # GTK's own word on a locale that is not installed is all it prints.
                noise = [line for line in self.quit(shell).splitlines()
                         if line.strip() and LOCALE_WARNING not in line
                         and "Using the fallback 'C' locale." not in line]
                self.assertEqual(noise, [])


if __name__ == "__main__":
    unittest.main()
