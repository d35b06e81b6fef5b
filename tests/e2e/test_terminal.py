"""The shell on a real terminal page (xterm.js over a WebSocket to a real pty): typing and output,
the bytes of every key a shell user presses, and the window's size reaching the pty."""

import http.client
import unittest

from harness import guard_machine
from terminal import TerminalTestCase
from terminal_page import BASH, TerminalServer

MARK = b"a"  # pressed after each key: every byte before it came from that key


def key(combination, sent):
    return combination, sent


# Control, Alt, cursor, editing and function keys, and the bytes each must send (xterm's, with
# the cursor keys in their normal mode). The menu's keys are Shift+Ctrl ones and F11; none of
# these is one.
KEYS = [
    *[key(f"ctrl+{c}", bytes([ord(c) - 96])) for c in "cwuaerzxvhkdqmslbfnpgjoty"],
    key("ctrl+bracketleft", b"\x1b"),
    key("ctrl+backslash", b"\x1c"),
    key("ctrl+bracketright", b"\x1d"),
    key("alt+b", b"\x1bb"),
    key("alt+f", b"\x1bf"),
    key("alt+d", b"\x1bd"),
    key("alt+period", b"\x1b."),
    key("alt+BackSpace", b"\x1b\x7f"),
    key("Up", b"\x1b[A"),
    key("Down", b"\x1b[B"),
    key("Right", b"\x1b[C"),
    key("Left", b"\x1b[D"),
    key("ctrl+Left", b"\x1b[1;5D"),
    key("ctrl+Right", b"\x1b[1;5C"),
    key("alt+Left", b"\x1b[1;3D"),
    key("Home", b"\x1b[H"),
    key("End", b"\x1b[F"),
    key("Prior", b"\x1b[5~"),
    key("Next", b"\x1b[6~"),
    key("Insert", b"\x1b[2~"),
    key("Delete", b"\x1b[3~"),
    key("BackSpace", b"\x7f"),
    key("Tab", b"\t"),
    key("shift+Tab", b"\x1b[Z"),
    key("Return", b"\r"),
    key("Escape", b"\x1b"),
    key("F1", b"\x1bOP"),
    key("F2", b"\x1bOQ"),
    key("F3", b"\x1bOR"),
    key("F4", b"\x1bOS"),
    key("F5", b"\x1b[15~"),
    key("F6", b"\x1b[17~"),
    key("F7", b"\x1b[18~"),
    key("F8", b"\x1b[19~"),
    key("F9", b"\x1b[20~"),
    key("F10", b"\x1b[21~"),
    key("F12", b"\x1b[24~"),
    key("shift+F10", b"\x1b[21;2~"),
    key("ctrl+F10", b"\x1b[21;5~"),
    key("alt+F10", b"\x1b[21;3~"),
]


class TerminalKeysTest(TerminalTestCase):
    # A program that takes every byte as it comes: no key stops or ends it.
    command = ("sh", "-c", "stty raw -echo && exec cat >/dev/null")
    command_env = {}

    def test_every_key_reaches_the_pty_as_its_bytes_and_nothing_else_happens(self):
        self.open_terminal()
        for combination, sent in KEYS:
            with self.subTest(key=combination):
                self.display.key(combination, "a")
                self.assertEqual(b"".join(self.terminal.input_until(MARK)), sent)
        # Ctrl+W, Ctrl+Q and the others closed nothing and opened nothing.
        self.assertTrue(self.shell.running())
        self.assertEqual(self.display.windows(), [self.window])
        self.assertEqual(self.display.managed_windows(), ["ZARV Terminal"])
        self.assertEqual(self.shell.stderr, "")


class TerminalShellTest(TerminalTestCase):
    def test_typing_runs_commands_and_the_output_is_drawn_with_webgl(self):
        ready = self.open_terminal()
        self.assertEqual(ready["renderer"], "webgl")
        self.run_line("echo $((6 * 7))", "42")
        self.assertEqual(self.shell.stderr, "")

    def test_editing_and_job_control_keys_work_in_bash(self):
        self.open_terminal()
        # Ctrl+W deletes the word before the cursor, Ctrl+U the line before it, Ctrl+A and
        # Ctrl+E go to its start and end, Alt+B one word back.
        for keys, output in [
                (["e", "c", "h", "o", "space", "o", "n", "e", "space", "t", "w", "o", "ctrl+w",
                  "s", "i", "x"], "one six"),
                (["x", "y", "z", "ctrl+u", "e", "c", "h", "o", "space", "k", "e", "p", "t"],
                 "kept"),
                (["space", "w", "o", "r", "d", "ctrl+a", "e", "c", "h", "o", "ctrl+e", "s"],
                 "words"),
                (["e", "c", "h", "o", "space", "b", "c", "alt+b", "a"], "abc")]:
            with self.subTest(output=output):
                self.display.key(*keys, "Return")
                self.terminal.screen(lambda lines: output in lines, message=repr(output))
        # Ctrl+C interrupts the running program, Ctrl+Z stops it.
        self.display.type("sleep 50")
        self.display.key("Return", "ctrl+c")
        self.run_line("echo after-$((1 + 1))", "after-2")
        self.display.type("sleep 60")
        self.display.key("Return", "ctrl+z")
        self.terminal.screen(lambda lines: any("Stopped" in line and "sleep 60" in line
                                               for line in lines), message="the job stopped")
        self.run_line("kill %1; echo killed-$((2 + 2))", "killed-4")
        self.assertEqual(self.display.windows(), [self.window])
        self.assertEqual(self.shell.stderr, "")

    def test_the_window_size_and_full_screen_reach_the_pty(self):
        ready = self.open_terminal()
        size = (ready["rows"], ready["cols"])
        self.run_line("stty size", "{} {}".format(*size))
        width, height = self.display.window_size(self.window)
        self.display.resize(self.window, width - 400, height - 300)
        smaller = self.terminal.next("resize", lambda e: e["cols"] < size[1])
        self.run_line("stty size", "{rows} {cols}".format(**smaller))
        # Full screen (F11) makes the terminal larger than the window was, and back again.
        self.display.key("F11")
        larger = self.terminal.next("resize", lambda e: e["cols"] > size[1])
        self.assertGreater(larger["rows"], size[0])
        self.display.key("F11")
        self.terminal.next("resize", lambda e: (e["rows"], e["cols"]) ==
                           (smaller["rows"], smaller["cols"]), message="the earlier size")
        self.assertEqual(self.shell.stderr, "")


class TerminalServerTest(unittest.TestCase):
    """The pty's WebSocket opens for this run's page alone."""

    def setUp(self):
        guard_machine(self)
        self.terminal = TerminalServer(*BASH)
        self.addCleanup(self.terminal.close)

    def upgrade(self, token, origin):
        connection = http.client.HTTPConnection("127.0.0.1", int(self.terminal.origin.split(":")[2]),
                                                timeout=10)
        headers = {"Connection": "Upgrade", "Upgrade": "websocket", "Sec-WebSocket-Version": "13",
                   "Sec-WebSocket-Key": "dGhlIHNhbXBsZSBub25jZQ=="}
        if origin is not None:
            headers["Origin"] = origin
        connection.request("GET", f"/pty?token={token}", headers=headers)
        status = connection.getresponse().status
        connection.close()
        return status

    def test_only_the_token_and_the_page_origin_open_the_shell(self):
        own, token = self.terminal.origin, self.terminal.token
        # The same token but for its first character, which is "x" one time in 64.
        another = ("y" if token[0] == "x" else "x") + token[1:]
        for name, presented, origin, status in [
                ("the page", token, own, 101),
                ("no token", "", own, 403),
                ("another token", another, own, 403),
                ("another page", token, "http://127.0.0.1:1", 403),
                ("another host name", token, own.replace("127.0.0.1", "localhost"), 403),
                ("no origin", token, None, 403)]:
            with self.subTest(name):
                self.assertEqual(self.upgrade(presented, origin), status)
        refused = [self.terminal.next("refused")["reason"] for _ in range(5)]
        self.assertEqual(refused, ["token", "token", "origin", "origin", "origin"])


if __name__ == "__main__":
    unittest.main()
