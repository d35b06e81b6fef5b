"""The bridge under load and hostile input."""

import os
import unittest

from harness import ShellTestCase

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class CallbackIdTest(ShellTestCase):
    def test_a_new_callback_id_is_never_one_still_in_use(self):
        with open(os.path.join(ROOT, "src", "bridge", "scripts", "core.js"), "rb") as script:
            self.server.route("/reliability/core.js", script.read(),
                              {"Content-Type": "text/javascript"})
        self.load(("--url", "reliability/callback_ids.html"), page="/reliability/callback_ids.html")
        r = self.server.report(where=lambda r: r.get("event") == "callback-ids")
        self.assertEqual(r["ids"], [7, 9, 7])
        self.assertEqual(r["calls"], [["first", "a"], ["second", "b"]])


if __name__ == "__main__":
    unittest.main()
