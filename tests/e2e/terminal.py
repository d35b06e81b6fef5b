"""A test case that opens the shell on the terminal page: xterm.js over a WebSocket to a program in
a real pty (terminal_page.TerminalServer)."""

import time

from harness import ShellTestCase, wait_until
from terminal_page import BASH, BASH_ENV, PROMPT, TerminalServer


class TerminalTestCase(ShellTestCase):
    """The shell on the terminal page, with `command` in the pty."""

    # GTK 4.8's X11 backend leaks small blocks while it handles accelerator keys and the
    # clipboard; its code is stripped, so no suppression can name it.
    check_leaks = False
    command = BASH
    command_env = BASH_ENV

    def setUp(self):
        super().setUp()
        self.terminal = TerminalServer(*self.command, env=self.command_env)
        self.addCleanup(self.terminal.close)

    def open_terminal(self, environment=None, options=""):
        """Starts the shell on the page (with more of the page's `options`, "&renderer=dom" say)
        and waits until the pty's program has drawn its first screen, into a window that has the
        keyboard."""
        self.shell = self.start(frontend=self.terminal.url + "&report" + options,
                                environment=environment)
        self.ready = self.terminal.next("page:ready")
        self.page_height = self.ready["height"]
        self.terminal.next("page:connected")
        self.window = self.main_window()
        self.display.activate(self.window)
        if self.command == BASH:
            self.terminal.screen(lambda lines: lines[0].startswith(PROMPT), message="the prompt")
        return self.ready

    def run_line(self, line, output):
        """Types a command line and returns the screen's row that shows `output`, a line of its
        output (which the line typed must not be)."""
        self.display.type(line)
        self.display.key("Return")
        lines = self.terminal.screen(lambda lines: output in lines, message=repr(output))
        return lines.index(output)

    def cell(self, column, row):
        """The middle of a cell of the terminal, in page coordinates."""
        left, top, width, height = self.ready["screen"]
        return (round(left + (column + 0.5) * width / self.ready["cols"]),
                round(top + (row + 0.5) * height / self.ready["rows"]))

    def triple_click(self, x, y):
        """Three clicks at a point of the page, as quickly as a person makes them."""
        self.point_at(x, y)
        for _ in range(3):
            self.display.click()
            time.sleep(0.05)

    def wait_for_clipboard(self, text, primary=False):
        read = self.display.primary if primary else self.display.clipboard
        wait_until(lambda: read() == text,
                   message=f"{text!r} in the {'primary selection' if primary else 'clipboard'}")
