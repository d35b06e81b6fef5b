import unittest

from harness import ShellTestCase


class StartupFailureTest(ShellTestCase):
    window_manager = False

    def test_a_frontend_url_that_does_not_parse_ends_with_101_and_no_window(self):
        shell = self.start(frontend="not a url")
        self.assertEqual(shell.wait(20), 101)
        lines = shell.stderr.splitlines()
        self.assertEqual(lines[0], "thread 'zarv-context' panicked:")
        self.assertTrue(lines[1].startswith("invalid frontend URL `not a url`: "), lines[1])
        self.assertEqual(lines[2:], [
            "thread 'main' panicked:",
            "the generated application context (zarv::app::AppContext) panicked during creation",
        ])
        self.assertEqual(self.display.windows(), [])
        self.assertEqual(self.server.requests, [])

    def test_a_window_that_cannot_be_created_fails_the_setup_with_101(self):
        shell = self.start("--label", "main window")
        self.assertEqual(shell.wait(20), 101)
        self.assertEqual(shell.stderr.splitlines(), [
            "thread 'main' panicked:",
            "Failed to setup app: Window labels must only include alphanumeric characters, "
            "`-`, `/`, `:` and `_`.",
        ])
        self.assertEqual(self.server.requests, [])

    def test_without_a_display_the_program_ends_with_101_and_the_reason(self):
        cases = [
            ("none", {"DISPLAY": None, "WAYLAND_DISPLAY": None},
             "no display: neither WAYLAND_DISPLAY nor DISPLAY is set"),
            ("an X display with no server", {"DISPLAY": ":4095", "WAYLAND_DISPLAY": None},
             "cannot open the display (DISPLAY=:4095)"),
            ("a Wayland display that does not exist",
             {"DISPLAY": None, "WAYLAND_DISPLAY": "zarv-no-such-display"},
             "cannot open the display (WAYLAND_DISPLAY=zarv-no-such-display)"),
        ]
        for name, changes, reason in cases:
            with self.subTest(display=name):
                shell = self.start(environment=changes)
                self.assertEqual(shell.wait(20), 101)
                self.assertEqual(shell.stderr.splitlines(), [
                    "thread 'main' panicked:",
                    "ZARV Terminal failed to start: " + reason,
                ])
        self.assertEqual(self.server.requests, [])


if __name__ == "__main__":
    unittest.main()
