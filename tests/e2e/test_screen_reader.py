"""The page as a screen reader presents it: Debian's Orca, running before the program as on a
desktop, says the input that takes the focus and the characters typed into it, and what the page
adds to its live regions: a terminal's new output."""

import re
import unittest

import screen_reader
from accessibility import AccessibleBus, gtk_minor_version, nodes
from harness import WAYLAND, ShellTestCase, wait_until
from terminal_page import BASH, BASH_ENV, TerminalServer
from test_accessible_page import PAGE_TREE_REASON

ANNOUNCE_REASON = ("GTK {} cannot announce to assistive technologies (GTK 4.14 brought "
                   "gtk_accessible_announce), and the page is not under the window there")


# GTK 4.8 warns each time a reader asks for an object's place on the screen, which it cannot
# tell; Orca 43 asks for it as it presents a menu.
SCREEN_COORDINATES_WARNING = re.compile(
    r"\n?\([^)]*\): Gtk-WARNING \*\*: [\d:.]+: Screen coordinates not supported, reported "
    r"positions will be wrong\n")


def said(text):
    """A check of what Orca has said: whether `text` is in one of its utterances."""
    return lambda spoken: any(text in utterance for utterance in spoken)


class ScreenReaderTest(ShellTestCase):
    maxDiff = None

    def setUp(self):
        if not screen_reader.installed():
            self.skipTest(f"Orca is not installed ({screen_reader.ORCA}, Debian's orca package)")
        if WAYLAND:
            self.skipTest("Orca needs an X display for the keyboard (it runs xkbcomp on $DISPLAY), "
                          "and the test's sway runs without Xwayland")
        super().setUp()
        self.bus = AccessibleBus(self.display)
        self.addCleanup(self.bus.close)
        self.orca = screen_reader.ScreenReader(self.display, self.bus)
        self.addCleanup(self.orca.close)

    def reading_environment(self):
        # The web process shows the page's tree on the accessibility bus too.
        return dict(self.bus.program_env(), WEBKIT_A11Y_BUS_ADDRESS=None)

    def start_reading(self, page, check_leaks=None):
        return self.start("--url", page, environment=self.reading_environment(),
                          check_leaks=check_leaks)

    def test_orca_says_the_focused_input_and_the_characters_typed_into_it(self):
        minor = gtk_minor_version()
        if minor < 14:
            self.skipTest(PAGE_TREE_REASON.format(f"4.{minor}"))
        # Orca, started first, learns of the input from the focus event that the page's tree sends
        # when the input takes the focus: activating the window later would only focus the web
        # view, whose focused input Orca does not look for in the page's tree.
        shell = self.start_reading("readable.html")
        self.orca.wait_to_say(lambda spoken: "Command entry." in spoken,
                              message='Orca to say "Command entry."')

        # Orca speaks the input only while its window is active, so the keys go there.
        self.orca.type_and_hear(self.display, "ls")
        self.assertEqual(shell.stderr, "")

    def skip_before_announcements(self):
        minor = gtk_minor_version()
        if minor < 14:
            self.skipTest(ANNOUNCE_REASON.format(f"4.{minor}"))

    def test_orca_says_what_the_page_adds_to_its_live_regions_and_nothing_else(self):
        self.skip_before_announcements()
        shell = self.start_reading("live.html")
        self.server.report(where=lambda r: r["event"] == "written", timeout=30)
        for text in ("polite news", "logged news", "urgent news"):
            self.orca.wait_to_say(said(text), message=f'Orca to say "{text}"')
        # The text that went in first, where nothing is live, is not heard.
        self.assertFalse(said("quiet news")(self.orca.spoken()), self.orca.spoken())
        self.assertEqual(shell.stderr, "")

    def test_orca_says_what_is_typed_into_the_terminal_and_its_output(self):
        self.skip_before_announcements()
        terminal = TerminalServer(*BASH, env=BASH_ENV)
        self.addCleanup(terminal.close)
        shell = self.start(frontend=terminal.url + "&report&reader",
                           environment=self.reading_environment())
        terminal.next("page:connected")
        terminal.screen(lambda lines: lines[0].startswith("$"), message="the prompt")
        # The terminal's input has the focus, and the prompt has been said: the page's live
        # region has the terminal's first output.
        self.orca.wait_to_say(lambda spoken: "Terminal input entry." in spoken and
                              any(u.startswith("$") for u in spoken), message="Orca to say the "
                              "terminal's input and its prompt")
        self.orca.type_and_hear(self.display, "echo hello-reader")
        self.display.key("Return")
        # The command's output, which the terminal adds to its live region.
        self.orca.wait_to_say(lambda spoken: any(u.startswith("hello-reader") for u in spoken),
                              message='Orca to say the output "hello-reader"')
        self.assertEqual(shell.stderr, "")

    def test_orca_says_the_menu_and_the_items_the_user_moves_to(self):
        # GTK 4.8 leaks in its own answers to what Orca asks of a menu (an array of a hash table's
        # keys, allocated from the bus's dispatch with no GTK function on the stack to name).
        shell = self.start_reading("readable.html", check_leaks=gtk_minor_version() > 8)
        self.server.report(where=lambda r: r["event"] == "load")
        window = wait_until(lambda: self.display.windows(), message="the main window")[0]

        def edit_item():
            bars = nodes(self.bus.tree(shell.process.pid), role="menu bar")
            items = nodes(bars[0], role="menu item", name="Edit") if bars else []
            return items and items[0]
        x, y, width, height = wait_until(edit_item, message="the menu bar")["extents"]
        self.display.activate(window)
        self.display.pointer_to(window, x + width // 2, y + height // 2)
        self.display.click()
        self.display.key("Down")
        self.orca.wait_to_say(said("Edit menu"), message='Orca to say the "Edit" menu')
        self.orca.wait_to_say(said("Redo"), message='Orca to say the item "Redo"')
        # Nothing is presented by its toolkit class ("GtkPopoverMenu menu").
        self.assertEqual([u for u in self.orca.spoken() if "Gtk" in u], [])
        self.assertEqual(SCREEN_COORDINATES_WARNING.sub("", shell.stderr), "")


if __name__ == "__main__":
    unittest.main()
