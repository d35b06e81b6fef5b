import json
import os
import queue
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

from harness import HERE, SHELL, SYSTEM_PYTHON, WAYLAND, ShellTestCase, wait_until

PAGE = "/services/drops.html"
# Built beside the shell (tests/e2e/CMakeLists.txt).
XDND_DROPPER = os.path.join(os.path.dirname(SHELL), "xdnd-dropper")
WAYLAND_DRAG_SOURCE = os.path.join(os.path.dirname(SHELL), "wayland-drag-source")
# What the drag source tells of a drag that no target took.
REFUSED = {"action": "none", "deleted": False, "dropped": False, "cancelled": "no-target"}
if WAYLAND:
    # GDK gives every cancel of a Wayland drag as an error (data_source_cancelled in
    # gdkdrag-wayland.c): there "dropped" alone tells that no target took the drop.
    REFUSED["cancelled"] = "error"


class DragSource:
    """A window of another program on the test's display that offers one thing to drag: it says
    "ready" once it shows, and one JSON line of what it was told when the drag ends."""

    def __init__(self, display, home, command):
        self.process = subprocess.Popen(command, env=display.program_env(home),
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())

    def next_line(self, timeout=20.0):
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("the drag source said nothing") from None

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stdout.close()


class OutsideDropsTest(ShellTestCase):
    maxDiff = None

    def setUp(self):
        super().setUp()
        self.shell, _ = self.load(("--url", PAGE.lstrip("/")), page=PAGE)
        # Room on the left of the main window for the other program's window.
        self.display.move(self.main_window(), 300, 0)
        self.folder = tempfile.mkdtemp(prefix="zarv-drop-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.file = os.path.join(self.folder, "dropped.txt")
        with open(self.file, "w") as f:
            f.write("a file dropped on the window\n")

    def source(self, command, title):
        source = DragSource(self.display, self.folder, command)
        self.addCleanup(source.close)
        self.assertEqual(source.next_line(), "ready")
        window = wait_until(lambda: self.display.windows(title), message="the source")[0]
        self.display.move(window, 20, 100)
        return source, window

    def page_point(self, x, y):
        """Where a point of the page (page coordinates) is on the screen."""
        main = self.main_window()
        left, top, _, _ = self.display.geometry(main)
        return left + x, top + self.page_origin_in_window(main) + y

    def drag(self, window, start, end, steps=8):
        """A real press at `start` on the screen, in `window` (made active first), moves in steps
        to `end` and the release there."""
        self.display.activate(window)
        left, top, _, _ = self.display.geometry(window)
        (x0, y0), (x1, y1) = (start[0] - left, start[1] - top), (end[0] - left, end[1] - top)
        self.display.pointer_to(window, x0, y0)
        self.display.button(1, True)
        for step in range(1, steps + 1):
            self.display.pointer_to(window, x0 + (x1 - x0) * step // steps,
                                    y0 + (y1 - y0) * step // steps)
            time.sleep(0.05)
        # A few more moves at the end, so that the target has its say before the release.
        for nudge in (1, 2, 3):
            self.display.pointer_to(window, x1 + nudge, y1)
            time.sleep(0.1)
        self.display.button(1, False)

    def drag_in(self, kind, value, actions):
        """A drag of one thing from another program's GTK window onto the middle of the page;
        the outcome the source saw (drag_source.py)."""
        return self.drag_in_from([SYSTEM_PYTHON, os.path.join(HERE, "drag_source.py"), kind,
                                  value, actions], "zarv drag source")

    def drag_in_from(self, command, title):
        """A drag from the window titled `title` of the program that `command` starts onto the
        middle of the page; what the program says it was told."""
        source, window = self.source(command, title)
        x, y, _, _ = self.display.geometry(window)
        self.drag(window, (x + 100, y + 100), self.page_point(700, 500))
        return json.loads(source.next_line())

    def page_state(self):
        """Where the page is and the drag events it saw since the last call, reported by the
        same document after a click."""
        self.click(700, 800)
        return self.server.report(where=lambda r: r.get("event") == "state")

    def test_files_text_and_links_from_another_program_have_no_effect(self):
        link = self.server.origin + "/never-dropped-link.html"
        # A source offering only "move" deletes its file once a target finishes with it.
        cases = (("file", self.file, "move"),
                 ("file", self.file, "copy,move,link"),
                 ("text", "some dropped text", "copy,move,link"),
                 ("link", link, "copy,link"))
        for kind, value, actions in cases:
            with self.subTest(kind=kind, actions=actions):
                self.assertEqual(self.drag_in(kind, value, actions), REFUSED)
                state = self.page_state()
                self.assertEqual((state["location"], state["seen"]),
                                 (self.server.origin + PAGE, []))
        self.assertEqual(self.server.paths().count(PAGE), 1)
        self.assertNotIn("/never-dropped-link.html", self.server.paths())
        self.assertTrue(os.path.exists(self.file))
        self.assertTrue(self.shell.running())
        self.assertEqual(self.shell.stderr, "")

    @unittest.skipIf(WAYLAND, "XDND is X11's protocol, and a Wayland compositor drops only on a "
                     "target that took the offer: test_a_wayland_source_is_refused_never_read_"
                     "and_not_told_to_delete checks the target's answers there")
    def test_a_drop_that_comes_anyway_is_finished_with_no_action(self):
        # A source that drops whatever the window answers, offering a file to move.
        x, y = self.page_point(700, 500)
        result = self.display.run(XDND_DROPPER, str(self.main_window()), str(x), str(y),
                                  "text/uri-list", "file://" + self.file + "\r\n", "move")
        self.assertEqual(json.loads(result.stdout), {
            "status": {"accepted": False, "action": "none"},
            "finished": {"accepted": False, "action": "none"},
            "requested": []})
        state = self.page_state()
        self.assertEqual((state["location"], state["seen"]), (self.server.origin + PAGE, []))
        self.assertTrue(os.path.exists(self.file))
        self.assertEqual(self.shell.stderr, "")

    @unittest.skipUnless(WAYLAND, "the source is a Wayland client: under X11, "
                         "test_a_drop_that_comes_anyway_is_finished_with_no_action checks the "
                         "target's answers")
    def test_a_wayland_source_is_refused_never_read_and_not_told_to_delete(self):
        # A source that speaks the data-device protocol itself, offering a file to move: the
        # window answers that it takes none of its types.
        self.assertEqual(
            self.drag_in_from([WAYLAND_DRAG_SOURCE, "text/uri-list", "file://" + self.file + "\r\n",
                               "move"], "zarv wayland drag source"),
            {"answers": [None], "chosen": [], "requested": [], "dropped": False,
             "finished": False, "cancelled": True})
        state = self.page_state()
        self.assertEqual((state["location"], state["seen"]), (self.server.origin + PAGE, []))
        self.assertTrue(os.path.exists(self.file))
        self.assertEqual(self.shell.stderr, "")

    def test_the_pages_own_drag_and_drop_still_works_after_an_outside_drag(self):
        self.drag_in("file", self.file, "copy")
        self.drag(self.main_window(), self.page_point(100, 80), self.page_point(750, 130))
        self.assertEqual(
            self.server.report(where=lambda r: r.get("event") == "in-page-drop")["data"],
            "from the page")
        self.assertEqual(self.shell.stderr, "")


if __name__ == "__main__":
    unittest.main()
