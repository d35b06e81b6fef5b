"""The page as a screen reader finds it: read over AT-SPI, under the program's window."""

import unittest

from accessibility import AccessibleBus, gtk_minor_version, nodes
from harness import ShellTestCase, wait_until

# The engine builds the page's tree in its web process; GTK attaches it under the window through
# its AT-SPI socket, which came with GTK 4.14.
PAGE_TREE_REASON = ("GTK {} has no AT-SPI socket (GTK 4.14 brought it), so the engine's tree of "
                    "the page cannot be attached under the window")


class AccessiblePageTest(ShellTestCase):
    maxDiff = None

    def setUp(self):
        minor = gtk_minor_version()
        if minor < 14:
            self.skipTest(PAGE_TREE_REASON.format(f"4.{minor}"))
        super().setUp()
        self.bus = AccessibleBus(self.display)
        self.addCleanup(self.bus.close)

    def test_the_document_its_text_and_its_focused_input_are_under_the_window(self):
        environment = dict(self.bus.program_env(), WEBKIT_A11Y_BUS_ADDRESS=None)
        shell = self.start("--url", "readable.html", environment=environment)
        self.server.report(where=lambda r: r["event"] == "load")
        self.display.activate(self.main_window())

        def document():
            tree = self.bus.tree(shell.process.pid)
            frames = nodes(tree, role="frame", name="ZARV Terminal")
            documents = nodes(frames[0], role="document web") if frames else []
            return documents and documents[0]

        page = wait_until(document, message="the page's document under the window")
        self.assertEqual(page["name"], "Readable page")
        headings = nodes(page, role="heading")
        self.assertEqual([h.get("text") for h in headings], ["Session"])
        self.assertIn("Connected to the terminal.", [n.get("text") for n in nodes(page)])

        def focused_entry():
            entries = nodes(document() or None, role="entry")
            return entries and "focused" in entries[0]["states"] and entries[0]
        entry = wait_until(focused_entry, message="the page's input to be focused")
        self.assertEqual(entry["name"], "Command")
        self.assertEqual(shell.stderr, "")


if __name__ == "__main__":
    unittest.main()
