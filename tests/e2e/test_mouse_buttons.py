import unittest

from harness import ShellTestCase

PAGE = "bridge/history_nav.html"


class ExtraMouseButtonsTest(ShellTestCase):
    def arrive(self, n):
        return self.server.report(where=lambda r: r.get("page") == "history_nav"
                                  and r.get("phase") == "load" and r.get("n") == n)

    def press(self, button, x=200, y=300):
        self.click(x, y, button)

    def test_back_and_forward_buttons_walk_the_history(self):
        self.start("--url", PAGE + "?n=1")
        self.arrive(1)
        self.page_height = 900  # the page area at start
        self.click(20, 16)
        self.arrive(2)
        self.click(20, 16)
        self.arrive(3)

        self.press(8)
        back = self.arrive(2)
        events = back["previousEvents"]
        self.assertEqual([(e["type"], e["button"], e["buttons"]) for e in events],
                         [("mousedown", 3, 8), ("mouseup", 3, 0)])
        for event in events:
            self.assertEqual((event["clientX"], event["clientY"]), (200, 300))
            self.assertEqual((event["pageX"], event["pageY"]), (200, 300))
            self.assertGreaterEqual(event["screenX"], 200)
            self.assertEqual(event["detail"], 1)
            self.assertTrue(event["bubbles"] and event["cancelable"] and event["composed"])
            self.assertFalse(event["ctrlKey"] or event["shiftKey"] or event["altKey"])
            self.assertEqual(event["target"], "html")  # the element under the pointer

        self.press(9)
        forward = self.arrive(3)
        self.assertEqual([(e["type"], e["button"]) for e in forward["previousEvents"]],
                         [("mousedown", 4), ("mouseup", 4)])

    def test_a_page_that_prevents_the_release_stays_where_it_is(self):
        self.start("--url", PAGE + "?n=1&prevent=1")
        self.arrive(1)
        self.page_height = 900  # the page area at start
        self.click(20, 16)
        self.arrive(2)
        self.press(8)
        # The next page to load is the one the sentinel click leads to, not the previous one.
        self.click(20, 16)
        arrived = self.server.report(where=lambda r: r.get("page") == "history_nav"
                                     and r.get("phase") == "load")
        self.assertEqual(arrived["n"], 3)
        self.assertEqual([e["type"] for e in arrived["previousEvents"]], ["mousedown", "mouseup"])


if __name__ == "__main__":
    unittest.main()
