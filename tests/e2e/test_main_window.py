import os
import shutil
import tempfile
import time
import unittest

from harness import ShellTestCase, wait_until


class MainWindowTest(ShellTestCase):
    def test_one_window_titled_for_the_program_shows_the_frontend_at_1440_by_900(self):
        shell = self.start()
        load = self.server.report(where=lambda r: r["event"] == "load")
        self.assertEqual((load["width"], load["height"]), (1440, 900))
        self.assertEqual(self.server.requests[0], ("GET", "/"))
        # The page's own document title does not rename the window.
        self.assertEqual(len(self.display.windows()), 1)
        self.assertEqual(self.display.windows("test page"), [])
        self.assertTrue(shell.running())

    def test_the_window_carries_the_application_id_without_a_session_bus(self):
        # Docks find the desktop entry and its icon by it: the toplevel's app_id under Wayland,
        # the window's class under X11.
        self.start()
        self.server.report(where=lambda r: r["event"] == "load")
        self.assertEqual(self.display.app_id(self.main_window()), "io.halvex.terminal")

    def test_an_app_path_loads_that_page_of_the_frontend(self):
        self.start("--url", "about.html")
        load = self.server.report(where=lambda r: r["event"] == "load")
        self.assertEqual(load["page"], "/about.html")
        self.assertEqual(self.server.requests[0], ("GET", "/about.html"))

    def test_the_page_is_painted_in_the_window(self):
        self.start("--url", "painted.html")
        load = self.server.report(where=lambda r: r["event"] == "load")
        x, y, width, height = self.display.geometry(self.main_window())
        centre = (x + width // 2, y + height - load["height"] // 2)
        wait_until(lambda: self.screen_colour(*centre) == (32, 96, 160),
                   message="the page's colour on the screen")

    def test_without_a_gpu_the_window_and_the_page_are_drawn_in_software(self):
        # These machines have no GPU (no DRM render node): the toolkit's cairo renderer draws the
        # window and the engine draws the page without its GL compositing, rather than both on
        # Mesa's software rasteriser; a toolkit renderer the person names is kept.
        cases = [({}, "GskCairoRenderer never")]
        # The sanitizer run keeps GL out of every program (GDK_DEBUG=gl-disable).
        if "gl-disable" not in os.environ.get("GDK_DEBUG", ""):
            cases.append(({"GSK_RENDERER": "opengl"}, "GskGLRenderer never"))
        for environment, expected in cases:
            with self.subTest(environment=environment):
                report = os.path.join(tempfile.mkdtemp(prefix="zarv-drawing-"), "drawing")
                self.addCleanup(shutil.rmtree, os.path.dirname(report), True)
                shell = self.start("--report-drawing", report, environment=environment)
                self.server.report(where=lambda r: r["event"] == "load")
                wait_until(lambda: os.path.exists(report), message="the drawing report")
                with open(report) as f:
                    self.assertEqual(f.read(), expected)
                self.assertEqual(shell.stderr, "")
                shell.close()

    def test_without_a_gpu_webgl_contexts_that_would_show_late_frames_keep_their_buffer(self):
        # The engine, drawing without GL compositing, paints such a canvas from the buffer it has
        # swapped the new frame out of; one that keeps its buffer is painted right.
        self.start("--url", "webgl.html")
        report = self.server.report(where=lambda r: r["event"] == "contexts")
        kept = {"antialias": False, "preserveDrawingBuffer": True, "depth": True}
        self.assertEqual(report["contexts"], [
            dict(kept, depth=False),  # what else the page asked for still holds
            kept,
            kept,
            kept,
            {"antialias": True, "preserveDrawingBuffer": False, "depth": True},
            {"antialias": True, "preserveDrawingBuffer": False, "depth": True},
            {"antialias": True, "preserveDrawingBuffer": False, "depth": True},
        ])

    def test_the_page_area_cannot_be_made_smaller_than_1024_by_680(self):
        self.start()
        load = self.server.report(where=lambda r: r["event"] == "load")
        window = self.main_window()
        # The window holds the menu bar above the page area.
        width, height = self.display.window_size(window)
        self.assertEqual(width, load["width"])
        bar = height - load["height"]
        self.assertGreater(bar, 0)

        self.display.resize(window, 1200, 800 + bar)
        grown = self.server.report(where=lambda r: r["event"] == "resize" and r["width"] == 1200)
        self.assertEqual(grown["height"], 800)

        self.display.resize(window, 600, 400)
        time.sleep(1.0)
        width, height = self.display.window_size(window)
        self.assertGreaterEqual(width, 1024)
        self.assertGreaterEqual(height, 680 + bar)
        self.display.resize(window, 1024, 680 + bar)
        smallest = self.server.report(where=lambda r: r["event"] == "resize" and r["width"] == 1024)
        self.assertEqual(smallest["height"], 680)

    def test_closing_the_window_ends_the_program_with_status_0_and_nothing_on_stderr(self):
        shell = self.start()
        self.server.report(where=lambda r: r["event"] == "load")
        window = self.main_window()
        self.display.close_window(window)
        self.assertEqual(shell.wait(20), 0)
        self.assertEqual(shell.stderr, "")

    def test_with_no_window_to_create_the_program_runs_until_quit(self):
        shell = self.start("--no-windows")
        time.sleep(2.0)
        self.assertTrue(shell.running())
        self.assertEqual(self.display.windows(), [])
        self.assertEqual(self.server.requests, [])
        shell.send("quit")
        self.assertEqual(shell.wait(20), 0)
        self.assertEqual(shell.stderr, "")


if __name__ == "__main__":
    unittest.main()
