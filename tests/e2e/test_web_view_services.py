import os
import signal
import time
import unittest

from harness import PageServer, ShellTestCase, wait_until
from processes import web_processes


def page(name):
    return ("--url", f"services/{name}")


class NavigationTest(ShellTestCase):
    def test_local_and_remote_navigations_proceed(self):
        other = PageServer()
        self.addCleanup(other.close)
        self.load(("--url", "services/nav.html?to=/about.html"), page="/services/nav.html")
        self.server.report(where=lambda r: r.get("event") == "load" and r["page"] == "/about.html")

        self.load(("--url", f"services/nav.html?to={other.origin}/index.html"),
                  page="/services/nav.html")
        other.report(where=lambda r: r.get("event") == "load" and r["page"] == "/index.html")

    def test_new_window_requests_open_nothing(self):
        self.load(page("windows.html"), page="/services/windows.html")
        for y, name in ((70, "new-window link"), (170, "new-window form")):
            self.click(150, y)
            self.server.report(where=lambda r: r.get("event") == "still-here" and r["after"] == name)
        self.click(150, 270)
        self.assertEqual(self.server.report(where=lambda r: r.get("event") == "open")["opened"],
                         "null")
        time.sleep(0.5)
        self.assertFalse([p for p in self.server.paths() if p.startswith("/never-")])
        self.assertEqual(len(self.display.managed_windows()), 1)

    def test_downloads_save_nothing_and_the_page_stays(self):
        self.server.route("/file.bin", b"\0" * 64, {"Content-Type": "application/octet-stream"})
        self.server.route("/attachment", b"<p>attached</p>",
                          {"Content-Type": "text/html",
                           "Content-Disposition": 'attachment; filename="a.html"'})
        self.server.route("/unsupported", b"\1" * 64, {"Content-Type": "application/x-zarv-test"})
        shell, _ = self.load(page("windows.html"), page="/services/windows.html")
        for y, name, path in ((370, "download attribute", "/file.bin"),
                              (470, "attachment", "/attachment"),
                              (570, "unsupported type", "/unsupported")):
            self.click(150, y)
            self.server.report(where=lambda r: r.get("event") == "still-here" and r["after"] == name)
            if name != "download attribute":
                self.assertIn(path, self.server.paths())
        saved = [os.path.join(root, f) for root, _, files in os.walk(shell.home) for f in files
                 if f in ("file.bin", "a.html", "unsupported") or f.endswith(".wkdownload")]
        self.assertEqual(saved, [])


class ServicesTest(ShellTestCase):
    def test_script_dialogs_show_nothing_and_answer_as_cancelled(self):
        # The page reports its load and its answers at its load event, in either order.
        self.start(*page("dialogs.html"))
        answers = self.server.report(where=lambda r: r.get("event") == "dialogs")
        self.assertEqual((answers["alert"], answers["confirm"], answers["prompt"]),
                         ("undefined", False, None))
        self.assertEqual(len(self.display.managed_windows()), 1)

    def test_file_inputs_use_the_file_chooser(self):
        # GTK 4.8's file chooser leaks from its own asynchronous work (tree paths, file infos,
        # errors of cancelled tasks), reached from the main loop with no GTK function on the
        # stack that a suppression could name; the leak check is off for this test alone.
        shell, _ = self.load(page("files.html"), page="/services/files.html", check_leaks=False)
        chosen = os.path.join(shell.home, "chosen.txt")
        with open(chosen, "w") as f:
            f.write("x")

        def answered(report):
            return report.get("event") in ("cancel", "files")

        self.click(150, 70)
        dialog = wait_until(lambda: self.display.windows("Open File"), message="the file chooser")
        self.key("Escape", window=dialog[0])
        self.assertEqual(self.server.report(where=answered),
                         {"event": "cancel", "input": "one", "page": "/services/files.html",
                          "width": 1440, "height": self.page_height})
        # The chooser is modal: the page takes clicks again once it is gone.
        wait_until(lambda: not self.display.windows("Open File"), message="the chooser to close")

        # Right after a modal dialog closes, a click can land before the window takes input again
        # (seen on slow builds); the user would click once more, and so does the test.
        for attempt in range(3):
            self.click(150, 170)
            try:
                dialog = wait_until(lambda: self.display.windows("Open Files"), timeout=8,
                                    message="the multiple-file chooser")
                break
            except AssertionError:
                if attempt == 2:
                    raise
        # "/" opens the chooser's location entry, and a paste puts the whole path in it at once.
        # A loaded machine can lose typed keys before the chooser answers (seen under Wayland);
        # as a user would, the test goes again while the chooser stays open without an answer:
        # "/" adds to the entry when it is open already, and the paste replaces all of it. The
        # chooser reads the path against the file system before it answers, which a sanitizer
        # build on a loaded machine takes well over the usual wait for.
        self.display.set_clipboard(chosen)
        files = None
        for _ in range(3):
            self.key("slash", "ctrl+a", "ctrl+v", window=dialog[0])
            time.sleep(1)
            self.key("Return", window=dialog[0])
            try:
                files = self.server.report(timeout=20, where=answered)
                break
            except AssertionError:
                if not self.display.windows("Open Files"):
                    break
        files = files or self.server.report(timeout=60, where=answered)
        self.assertEqual((files["event"], files["input"], files["names"]),
                         ("files", "many", ["chosen.txt"]))

    def test_camera_and_microphone_are_granted_and_other_permissions_denied(self):
        self.load(page("permissions.html") + ("--mock-capture-devices",),
                  page="/services/permissions.html")
        outcome = self.server.report(where=lambda r: r.get("event") == "permissions")
        self.assertEqual(outcome["media"], "granted:audio,video")
        self.assertEqual(outcome["geolocation"], "error:code1")
        self.assertEqual(outcome["notification"], "value:denied")

    def test_the_shell_scheme_answers_500_for_every_asset(self):
        self.load(page("scheme.html"), page="/services/scheme.html")
        answers = self.server.report(where=lambda r: r.get("event") == "scheme")["answers"]
        expected = ["index.html", "a/b", "x y"]
        self.assertEqual(answers, [
            {"url": url, "status": 500, "type": "text/plain", "body": "asset not found: " + path}
            for url, path in zip(["zarv://localhost/", "zarv://localhost/a/b/",
                                  "zarv://localhost/x%20y"], expected)])

    def test_settings_of_the_web_view(self):
        # The page's own title does not rename the window; Tab also moves through links; the
        # engine's user agent unless the record sets one.
        self.load(page("scheme.html"), page="/services/scheme.html")
        self.assertEqual(len(self.display.windows()), 1)
        # The page listens for keys from its report of the scheme's answers on.
        self.server.report(where=lambda r: r.get("event") == "scheme")
        self.key("Tab")
        self.assertEqual(self.server.report(where=lambda r: r.get("event") == "focus")["active"],
                         "first")
        self.assertIn("AppleWebKit", self.server.headers_of("/services/scheme.html")["User-Agent"])

    def test_a_user_agent_and_disabled_scripts_from_the_record(self):
        self.start(*page("scheme.html"), "--javascript-disabled", "--user-agent", "ZarvTest/1")
        wait_until(lambda: "/noscript.png" in self.server.paths(), message="the noscript image")
        self.assertEqual(self.server.headers_of("/services/scheme.html")["User-Agent"], "ZarvTest/1")
        self.assertNotIn("/report", self.server.paths())


class DataStoreTest(ShellTestCase):
    def run_once(self, *args, home):
        shell = self.start(*page("storage.html"), *args, home=home)
        seen = self.server.report(where=lambda r: r.get("event") == "storage")
        time.sleep(0.5)
        shell.process.send_signal(signal.SIGTERM)
        shell.wait(20)
        return seen["seen"], seen["cookie"]

    def test_storage_survives_a_restart_unless_incognito(self):
        home = self.make_home()
        self.assertEqual(self.run_once(home=home), (None, ""))
        self.assertEqual(self.run_once(home=home), ("kept", "zarv=kept"))
        self.assertTrue(os.path.isdir(os.path.join(home, "data", "io.halvex.terminal")))

        other = self.make_home()
        self.assertEqual(self.run_once("--incognito", home=other), (None, ""))
        self.assertEqual(self.run_once("--incognito", home=other), (None, ""))

    def make_home(self):
        import shutil
        import tempfile
        home = tempfile.mkdtemp(prefix="zarv-home-")
        self.addCleanup(shutil.rmtree, home, True)
        return home


class RecoveryTest(ShellTestCase):
    def test_a_killed_page_process_loads_the_page_again_in_the_same_window(self):
        shell, _ = self.load()
        window = self.main_window()
        for _ in range(3):
            process = wait_until(lambda: web_processes(shell.process.pid), message="web process")
            os.kill(process[0], signal.SIGKILL)
            self.server.report(where=lambda r: r.get("event") == "load")
        self.assertEqual(self.display.windows(), [window])
        self.assertTrue(shell.running())
        self.assertEqual(shell.stderr, "")


if __name__ == "__main__":
    unittest.main()
