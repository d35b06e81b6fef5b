"""The page's clipboard reads (navigator.clipboard.readText), which the shell asks the person about
in a popover with one "Paste" button: only choosing it lets the page read, and the page's promise
always settles."""

import os
import shutil
import tempfile
import time
import unittest

from harness import HERE, SYSTEM_PYTHON, WAYLAND, ShellTestCase, wait_until
from test_drops import DragSource

if WAYLAND:
    from wayland import sway_version

CLIPBOARD = "in the clipboard"
BUTTONS = {"read": (400, 220), "twice": (700, 220), "write": (1000, 220), "field": (400, 510)}
ELSEWHERE = (1000, 700)  # a blank part of the page


class PasteConsentTest(ShellTestCase):
    # GTK 4.8's X11 backend leaks small blocks while it handles the clipboard (as MenuKeysTest).
    check_leaks = False

    def setUp(self):
        super().setUp()
        self.shell, _ = self.load(("--url", "clipboard.html"), page="/clipboard.html")
        self.window = self.main_window()
        self.display.activate(self.window)
        self.page_origin = self.page_origin_in_window(self.window)
        self.display.set_clipboard(CLIPBOARD)

    def click_page(self, x, y):
        """A click at a point of the page into the main window as it is (with the popover up,
        the display may list the popover under the window's title too)."""
        self.display.pointer_to(self.window, x, y + self.page_origin)
        self.display.click()

    def read(self, which="read"):
        self.click_page(*BUTTONS[which])

    def popover(self):
        """The popover's window, under X11 (a Wayland compositor lists no popups)."""
        others = [w for w in self.display.program_windows(self.shell.process.pid)
                  if w != self.window]
        return others[0] if others else None

    def asked(self):
        """Waits until the popover shows: on the screen, where the page was white."""
        time.sleep(0.3)
        if not WAYLAND:
            wait_until(self.popover, message="the popover")

    def answer(self, which="read"):
        return self.server.report(where=lambda r: r["event"] == "read" and r["which"] == which)

    def check_keys_reach_the_page(self):
        self.display.key("x")
        self.server.report(where=lambda r: r["event"] == "keydown" and r["key"] == "x")

    def test_choosing_paste_lets_the_page_read_once(self):
        self.read()
        self.asked()
        self.display.key("Return")
        self.assertEqual(self.answer(), {"event": "read", "which": "read", "ok": True,
                                         "text": CLIPBOARD, "page": "/clipboard.html",
                                         "width": 1440, "height": 900})
        self.check_keys_reach_the_page()
        # The next read asks again.
        self.read()
        self.asked()
        self.display.key("Escape")
        self.assertFalse(self.answer()["ok"])
        self.assertEqual(self.shell.stderr, "")

    def test_anything_but_paste_denies_the_read(self):
        home = tempfile.mkdtemp(prefix="zarv-other-")
        self.addCleanup(shutil.rmtree, home, True)
        other = DragSource(self.display, home,
                           [SYSTEM_PYTHON, os.path.join(HERE, "drag_source.py"), "text", "x"])
        self.addCleanup(other.close)
        self.assertEqual(other.next_line(), "ready")
        other_window = wait_until(lambda: self.display.windows("zarv drag source"),
                                  message="the other window")[0]
        self.display.move(other_window, 20, 1000)
        self.display.activate(self.window)
        cases = [("Escape", lambda: self.display.key("Escape")),
                 ("a click elsewhere", lambda: self.click_page(*ELSEWHERE))]
        # Under X11 the popover holds the pointer and the keyboard, so only another program can
        # move the focus (as the test does), and X tells the toolkit nothing of it: the time limit
        # ends the question then. sway 1.7 (wlroots 0.15) ends a program with a protocol error
        # ("xdg_surface has never been configured") when it dismisses a popup whose next frame is
        # on its way, as the popover's often is while the page waits for the answer.
        if WAYLAND and sway_version() >= (1, 8):
            cases.append(("the window losing the focus",
                          lambda: self.display.activate(other_window)))
        for name, act in cases:
            with self.subTest(name):
                self.display.activate(self.window)
                self.read()
                self.asked()
                act()
                self.assertEqual(self.answer()["error"], "NotAllowedError")
                self.display.activate(self.window)
                self.check_keys_reach_the_page()
        self.assertEqual(self.shell.stderr, "")

    def test_an_unanswered_question_is_denied_after_ten_seconds(self):
        self.read()
        asked = time.monotonic()
        self.asked()
        self.assertEqual(self.answer()["error"], "NotAllowedError")
        self.assertGreater(time.monotonic() - asked, 9)
        self.check_keys_reach_the_page()

    def test_reads_made_while_asking_wait_for_the_one_answer(self):
        # The engine asks once for the reads a page makes before the answer comes.
        self.read("twice")
        self.asked()
        if not WAYLAND:
            self.assertEqual(len(self.display.program_windows(self.shell.process.pid)), 2)
        self.display.key("Return")
        # The two promises may settle in either order.
        answers = {}
        while len(answers) < 2:
            report = self.server.report(where=lambda r: r["event"] == "read")
            answers[report["which"]] = report.get("text")
        self.assertEqual(answers, {"first": CLIPBOARD, "second": CLIPBOARD})

    @unittest.skipIf(WAYLAND, "the compositor lists no popups to its clients, so the popover's "
                     "place is not known there")
    def test_the_popover_shows_at_the_pointer_or_at_the_focused_field(self):
        page_top = self.page_origin
        left, top, _, _ = self.display.geometry(self.window)
        for which, point in [("read", BUTTONS["read"]), ("field", (400, 510))]:
            with self.subTest(which):
                if which == "field":
                    self.click_page(*BUTTONS["field"])
                    self.display.key("Return")
                else:
                    self.read()
                popover = wait_until(self.popover, message="the popover")
                x, y, width, _ = self.display.geometry(popover)
                # Just below the point, and across it.
                self.assertLessEqual(x, left + point[0])
                self.assertGreaterEqual(x + width, left + point[0])
                self.assertLessEqual(abs(y - (top + page_top + point[1])), 30)
                self.display.key("Escape")
                self.answer(which)

    def test_writing_to_the_clipboard_asks_nothing(self):
        self.click_page(*BUTTONS["write"])
        self.assertTrue(self.server.report(where=lambda r: r["event"] == "written")["ok"])
        wait_until(lambda: self.display.clipboard() == "written by the page",
                   message="the text in the clipboard")
        self.check_keys_reach_the_page()
        self.assertEqual(self.shell.stderr, "")


if __name__ == "__main__":
    unittest.main()
