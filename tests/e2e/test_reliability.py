"""The bridge under load and hostile input: frames of other origins, and attempts to get at the
message port."""

import os
import unittest

from harness import PAGES, PageServer, ShellTestCase

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def serve_without_ipc_fetch(server, page):
    """Serves a page under a policy that keeps fetch from the "ipc" scheme, so that its bridge
    uses the message port."""
    with open(os.path.join(PAGES, "reliability", page), "rb") as f:
        server.route("/reliability/" + page, f.read(),
                     {"Content-Type": "text/html", "Content-Security-Policy": "connect-src 'self'"})


def refused(cmd):
    return "Command " + cmd + " not allowed by ACL"


def wrong_key_lines(stderr):
    lines = stderr.splitlines()
    return len([line for line in lines if "wrong invoke key" in line]), len(lines)


class FramesAndOriginsTest(ShellTestCase):
    def test_no_frame_gets_a_local_answer_and_another_origin_is_remote(self):
        other = PageServer()
        self.addCleanup(other.close)
        shell, _ = self.load(("--url", f"reliability/frames.html?other={other.origin}",
                              "--expose-invoke-key"), page="/reliability/frames.html")
        r = self.server.report(where=lambda r: r.get("event") == "frames", timeout=60)

        no_key = {"status": 500, "body": "missing Zarv-Invoke-Key header"}
        opaque = {"status": 500, "body": "Origin header is not a valid URL"}
        local = {"status": 200, "body": '"Command greet not found"'}
        remote = {"status": 200, "body": f'"{refused("greet")}"'}
        self.assertEqual(r["scheme"], {
            "same": {"none": no_key, "guessed": "no answer", "key": local, "disguised": local},
            "cross": {"none": no_key, "guessed": "no answer", "key": remote, "disguised": remote},
            "sandboxed": {"none": no_key, "guessed": opaque, "key": opaque, "disguised": opaque},
            "data": {"none": no_key, "guessed": opaque, "key": opaque, "disguised": opaque},
        })
        # Over the port, without the key nothing comes back but the shell's console error; with
        # it, only the same-origin frame is local, however the others dress up their window.
        silent = {"none": "no answer", "guessed": "no answer"}
        self.assertEqual(r["port"], {
            "same": {**silent, "key": {"error": "Command greet not found"},
                     "disguised": {"error": "Command greet not found"}},
            **{name: {**silent, "key": {"error": refused("greet")},
                      "disguised": {"error": refused("greet")}}
               for name in ("cross", "sandboxed", "data")},
        })
        self.assertEqual(r["consoleErrors"], ["missing field `invokeKey`"] * 4)
        # One line for each guessed key that reached the key check: four over the port, two over
        # the scheme (the opaque frames' requests fail earlier, on their Origin).
        self.assertEqual(wrong_key_lines(shell.stderr), (6, 6))

        # Then the main page went to the other origin, whose bare names are refused.
        remote_page = other.report(where=lambda r: r.get("event") == "remote")
        self.assertEqual(remote_page["invoke"], {"rejected": refused("greet")})
        self.assertEqual(remote_page["port"], {"error": refused("greet")})
        self.assertEqual(remote_page["scheme"]["body"], f'"{refused("greet")}"')


class MessagePortTest(ShellTestCase):
    def test_the_page_cannot_put_its_own_function_in_the_ports_place(self):
        serve_without_ipc_fetch(self.server, "port_object.html")
        shell, _ = self.load(("--url", "reliability/port_object.html"),
                             page="/reliability/port_object.html")
        r = self.server.report(where=lambda r: r.get("event") == "port-object")
        self.assertEqual(r["outcomes"], {
            "assign postMessage": "TypeError", "define postMessage": "TypeError",
            "assign ipc": "TypeError", "define ipc": "TypeError", "delete ipc": "TypeError",
            "prototype of ipc": "TypeError", "Object.prototype": "no error"})
        self.assertTrue(r["unchanged"])
        self.assertTrue(r["frozen"])
        self.assertEqual(r["answers"], [{"rejected": refused("plugin:port|one")},
                                        {"rejected": "Command bare not found"},
                                        {"rejected": refused("plugin:port|two")}])
        self.assertEqual(r["handed"], [])
        self.assertEqual(shell.stderr, "")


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
