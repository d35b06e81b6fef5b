"""What the window shows of the terminal page, read off the screen as a person reads it: after
typing, after a command's output, after a resize and after scrolling back, the window shows the
lines that the page holds once it has drawn them, with either of xterm.js's renderers. The page's
own reports cannot tell: a window that shows an older frame than the page drew looks right there."""

import time
import unittest

from screen_text import read_text, shows_lines
from terminal import TerminalTestCase

ROWS = 150  # lines of output for the scrollback, more than a screen holds


def label(row):
    """The scrollback's line for a row: its number, with x and y for the digits that OCR reads
    least surely in this font (0 and 1)."""
    return f"row{row:03}".translate(str.maketrans("01", "xy"))


def trimmed(lines):
    return [line.rstrip() for line in lines]


def typing(test):
    test.display.type("echo purple")


def output(test):
    test.display.key("Return")


def resize(test):
    width, height = test.display.window_size(test.window)
    test.display.resize(test.window, width - 320, height - 240)
    test.cols = test.terminal.next("page:resize", lambda e: e["cols"] < test.cols)["cols"]


def scrollback(test):
    test.display.type(f"seq -f row%03g {ROWS} | tr 01 xy")
    test.display.key("Return")
    last = label(ROWS)
    test.terminal.screen(lambda lines: last in lines[:-1] and
                         trimmed(lines)[lines.index(last) + 1] == "$",
                         message="the rows and the prompt after them")
    test.display.key("shift+Prior")


# Each case: what the person does, and the page's screen once it has drawn the result.
CASES = [
    ("typing", typing, lambda lines: lines[0] == "$ echo purple"),
    ("output", output, lambda lines: trimmed(lines[:3]) == ["$ echo purple", "purple", "$"]),
    ("resize", resize, lambda lines: trimmed(lines[:3]) == ["$ echo purple", "purple", "$"]),
    ("scrollback", scrollback,
     lambda lines: lines[-1].startswith("row") and label(ROWS) not in lines),
]


class TerminalScreenTest(TerminalTestCase):
    def check_cases(self, renderer):
        ready = self.open_terminal(options=f"&renderer={renderer}&blink=0")
        self.assertEqual(ready["renderer"], renderer)
        self.cols = ready["cols"]
        for name, act, drawn in CASES:
            with self.subTest(name):
                act(self)
                lines = self.terminal.screen(drawn, message=f"the page's screen after {name}")
                self.assert_window_shows(lines)
        self.assertEqual(self.shell.stderr, "")

    def assert_window_shows(self, lines):
        """The window comes to show `lines`, the page's screen: the rows down to the last one
        written, as wide as the longest (and the cursor after it)."""
        left, top, width, height = self.ready["screen"]
        cell_width, cell_height = width / self.ready["cols"], height / self.ready["rows"]
        used = max(i for i, line in enumerate(lines) if line.strip()) + 1
        columns = min(max(len(line) for line in lines) + 2, self.cols)
        x, y = self.display.geometry(self.window)[:2]
        y += self.page_offset
        area = (round(x + left), round(y + top), round(columns * cell_width),
                round(used * cell_height + cell_height / 2))
        deadline = time.monotonic() + 10
        while True:
            read = read_text(self.display, area)
            if shows_lines(read, lines):
                return
            if time.monotonic() > deadline:
                self.fail("the window does not show the page's lines\n" + "\n".join(lines) +
                          "\n-- it shows --\n" + "\n".join(read))
            time.sleep(0.2)

    def open_terminal(self, **kwargs):
        ready = super().open_terminal(**kwargs)
        self.page_offset = self.page_origin_in_window(self.window)
        # The compositor draws the pointer into its screenshots: it stays off the lines read.
        width, height = self.display.window_size(self.window)
        self.display.pointer_to(self.window, width - 10, height - 10)
        return ready

    def test_the_window_shows_what_the_webgl_renderer_drew(self):
        self.check_cases("webgl")

    def test_the_window_shows_what_the_dom_renderer_drew(self):
        self.check_cases("dom")


if __name__ == "__main__":
    unittest.main()
