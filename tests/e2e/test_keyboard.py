import unittest

from harness import ShellTestCase, wait_until

MODIFIER_KEYS = {"Control", "Shift", "Alt", "Meta"}
# Pressed after each key: it reaches the page only if the focus stayed in the page and nothing
# opened over it to take the keys.
MARK = "a"


def key(combination, key, code, *modifiers):
    """A key to press (in xdotool's notation), and the keydown the page should see for it, once."""
    return combination, {"key": key, "code": code, "ctrl": "ctrl" in modifiers,
                         "shift": "shift" in modifiers, "alt": "alt" in modifiers}


# The keys GtkTextView binds for itself, which reach the engine's hidden text view with every key
# press, and its other keys that are not editing keys.
TEXT_VIEW_KEYS = [
    key("F7", "F7", "F7"),  # caret mode: it used to abort the program
    key("ctrl+period", ".", "Period", "ctrl"),  # the emoji chooser
    key("ctrl+semicolon", ";", "Semicolon", "ctrl"),
    key("shift+F10", "F10", "F10", "shift"),  # the text view's own context menu
    key("Menu", "ContextMenu", "ContextMenu"),
    key("Insert", "Insert", "Insert"),
    key("ctrl+z", "z", "KeyZ", "ctrl"),
    key("ctrl+y", "y", "KeyY", "ctrl"),
    key("ctrl+Tab", "Tab", "Tab", "ctrl"),
    key("ctrl+shift+Tab", "Tab", "Tab", "ctrl", "shift"),
]

# The keys GtkWindow binds to moving and activating the focus.
WINDOW_KEYS = [
    key("Tab", "Tab", "Tab"),
    key("shift+Tab", "Tab", "Tab", "shift"),
    key("space", " ", "Space"),
    key("Return", "Enter", "Enter"),
    key("KP_Enter", "Enter", "NumpadEnter"),
    key("Up", "ArrowUp", "ArrowUp"),
    key("Down", "ArrowDown", "ArrowDown"),
    key("Left", "ArrowLeft", "ArrowLeft"),
    key("Right", "ArrowRight", "ArrowRight"),
    key("Escape", "Escape", "Escape"),
]


class PageKeysTest(ShellTestCase):
    """Real key presses into a page that reports every keydown: each key GTK or the engine would
    keep for itself reaches the page once, as the key it is, and the page keeps the keyboard."""

    def setUp(self):
        super().setUp()
        # With no selection (which Tab drops) none of these keys changes what the page shows, so
        # a change on the screen is something opened over it.
        self.shell, _ = self.load(("--url", "keys.html?unselected"), page="/keys.html")
        self.window = self.main_window()
        self.display.activate(self.window)
        self.next_seq = 0
        self.display.key(MARK)
        self.assertEqual(self.keydowns_to_mark(), [])
        left, top, _, _ = self.display.geometry(self.window)
        blank = (left + 700, top + self.page_origin_in_window(self.window) + 500)
        wait_until(lambda: self.screen_colour(*blank) == (255, 255, 255),
                   message="the page on the screen")
        self.screen = self.settled_screen()

    def keydowns_to_mark(self):
        """The keydowns of other than modifier keys that the page saw before the next mark."""
        seen = {}

        def mark_seen():
            try:
                report = self.server.report(timeout=0.2, where=lambda r: r["event"] == "keydown")
            except AssertionError:
                self.assertTrue(self.shell.running(), "the program ended:\n" + self.shell.stderr)
                return None
            seen[report["seq"]] = report
            marks = [seq for seq, r in seen.items() if r["key"] == MARK and not r["ctrl"]]
            if not marks or not all(seq in seen for seq in range(self.next_seq, marks[0])):
                return None
            return marks[0] + 1  # what the next key's seq will be, never 0 (a false value)

        self.next_seq = wait_until(mark_seen, message="the key after it to reach the page")
        mark = self.next_seq - 1
        return [{name: seen[seq][name] for name in ("key", "code", "ctrl", "shift", "alt")}
                for seq in sorted(seen) if seq < mark and seen[seq]["key"] not in MODIFIER_KEYS]

    def settled_screen(self):
        """The screen once two screenshots in a row show the same."""
        shots = [self.screen_pixels()]

        def settled():
            shots.append(self.screen_pixels())
            return shots[-1] == shots[-2]

        wait_until(settled, message="the screen to settle")
        return shots[-1]

    def check_keys(self, cases):
        for combination, expected in cases:
            with self.subTest(key=combination):
                self.display.key(combination, MARK)
                self.assertEqual(self.keydowns_to_mark(), [expected])
                self.assertEqual(self.display.program_windows(self.shell.process.pid),
                                 [self.window])
                self.assertEqual(self.display.managed_windows(), ["ZARV Terminal"])
                self.assertTrue(self.settled_screen() == self.screen,
                                "the screen changed: something opened over the page")
        self.assertTrue(self.shell.running())
        self.assertEqual(self.shell.stderr, "")

    def test_the_keys_of_gtk_text_views_reach_the_page_and_open_nothing(self):
        self.check_keys(TEXT_VIEW_KEYS)

    def test_tab_shift_tab_and_the_window_keys_reach_the_page_and_leave_it_the_focus(self):
        self.check_keys(WINDOW_KEYS)


if __name__ == "__main__":
    unittest.main()
