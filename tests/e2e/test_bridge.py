"""The page bridge in the real web view: the pages of pages/bridge run their own checks and
report; these tests add what only the outside can see. The shell records what reaches its two
"ipc" handlers (--record-ipc), so every test can compare the wire with what the page sent."""

import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest
import urllib.parse

from harness import SHELL, ShellTestCase, wait_until

CSP = {"Content-Security-Policy": "connect-src 'self'"}
# Longer than GTK's double-click time (400 ms), with room for a loaded machine.
DOUBLE_CLICK_PAUSE = 1.0


def holds_for(predicate, seconds):
    """Whether predicate() stays true for that long (a native dialog shows within a fraction of
    that)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not predicate():
            return False
        time.sleep(0.1)
    return True


def refused(cmd):
    return f"Command {cmd} not allowed by ACL"


class BridgeTest(ShellTestCase):
    # The press logs are long and a fault in one shows only in the whole of them.
    maxDiff = None

    def setUp(self):
        super().setUp()
        self.server.add_headers(CSP, path="/bridge/fallback.html")
        self.server.add_headers(CSP, query="csp=1")
        self.scratch = tempfile.mkdtemp(prefix="zarv-bridge-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.runs = 0

    # ---- helpers -------------------------------------------------------------------------------

    def open(self, page, *args, where=lambda report: True):
        """Starts the shell on bridge/<page> and returns it with the page's first report that
        satisfies `where`."""
        self.runs += 1
        self.record_path = os.path.join(self.scratch, f"ipc-{self.runs}.jsonl")
        shell = self.start("--url", "bridge/" + page, "--record-ipc", self.record_path, *args)
        name = page.split(".")[0]
        report = self.server.report(where=lambda r: r.get("page") == name and where(r))
        return shell, report

    def assertPassed(self, report):
        self.assertEqual([c for c in report["checks"] if not c["pass"]], [])
        self.assertTrue(report["pass"])
        self.assertTrue(report["checks"])

    def records(self, kind):
        with open(self.record_path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        # The last piece is empty, or a line the shell is still writing.
        return [r for r in map(json.loads, lines[:-1]) if r["kind"] == kind]

    def invoke_key(self):
        return self.records("key")[0]["key"]

    def scheme_requests(self):
        """The requests at the "ipc" scheme handler, each with its cmd, headers (lower-case names)
        and body bytes."""
        requests = []
        for r in self.records("scheme"):
            self.assertTrue(r["uri"].startswith("ipc://localhost/"), r["uri"])
            path = urllib.parse.urlsplit(r["uri"]).path
            headers = {}
            for name, value in r["headers"]:
                headers.setdefault(name.lower(), []).append(value)
            requests.append({"method": r["method"], "cmd": urllib.parse.unquote(path[1:]),
                             "headers": headers, "body": bytes(r["body"])})
        return requests

    def port_messages(self):
        return [dict(json.loads(r["message"]), url=r["url"]) for r in self.records("port")]

    # ---- tests ---------------------------------------------------------------------------------

    def test_refusals_and_print_leave_the_window_as_it_is(self):
        shell, report = self.open("invoke_answers.html")
        self.assertPassed(report)
        self.assertEqual(report["title"], "invoke answers")
        cmds = [r["cmd"] for r in self.scheme_requests()]
        self.assertIn("plugin:window|set_title", cmds)
        self.assertEqual(cmds[-1], "plugin:webview|print")
        # Neither the refused set_title nor the page's own title renames the window, and no
        # print dialog comes up beside it.
        self.assertEqual(len(self.display.windows()), 1)
        for title in ("x", "invoke answers"):
            self.assertEqual(self.display.windows(title), [])
        self.assertTrue(holds_for(lambda: self.display.managed_windows() == ["ZARV Terminal"], 2.0),
                        self.display.managed_windows())
        self.assertEqual(shell.stderr, "")

    def test_bridge_members_with_and_without_the_prototype_freeze(self):
        for args, query, frozen in (((), "", False), (("--freeze-prototype",), "?freeze=1", True)):
            with self.subTest(frozen=frozen):
                shell, report = self.open("bridge_members.html" + query, *args)
                self.assertPassed(report)
                self.assertIn({"name": "Object.prototype is frozen only with the switch",
                               "pass": True, "detail": None}, report["checks"])
                self.assertEqual(shell.stderr, "")
                shell.close()

    def test_a_blocked_scheme_falls_back_to_the_message_port_from_the_first_invoke(self):
        shell, report = self.open("fallback.html")
        self.assertPassed(report)
        self.assertEqual(len(report["warnings"]), 1)
        # The policy stops every request before it reaches the scheme handler; each invoke goes
        # over the port once, in order, flagged as blocked and with the run's key.
        self.assertEqual(self.scheme_requests(), [])
        messages = self.port_messages()
        self.assertEqual(len(messages), report["invokes"])
        self.assertEqual([m["cmd"] for m in messages],
                         ["plugin:window|set_title", "name"] + ["plugin:channel|fetch"] * 3
                         + ["plugin:window|set_title", "plugin:webview|print",
                            "bare1", "bare2", "bare3"])
        key = self.invoke_key()
        for message in messages:
            self.assertIs(message["options"]["customProtocolIpcBlocked"], True)
            self.assertEqual(message["invokeKey"], key)
            self.assertEqual(message["url"], self.server.origin + "/bridge/fallback.html")
        self.assertEqual(messages[5]["payload"], [1, 2, 3])
        self.assertEqual(shell.stderr, "")

    def test_invokes_made_before_ipc_exists_wait_and_are_answered(self):
        bundle = subprocess.run([SHELL, "--print-core-bundle"], capture_output=True, check=True)
        self.assertIn(b"__zarvBridge", bundle.stdout)
        self.assertNotIn(b"Object.freeze(Object.prototype)", bundle.stdout)
        self.server.route("/core-bundle.js", bundle.stdout, {"Content-Type": "text/javascript"})
        shell, report = self.open("invoke_queue.html")
        self.assertPassed(report)
        self.assertEqual([r["cmd"] for r in self.scheme_requests()],
                         ["plugin:window|set_title", "name", "third"])
        self.assertEqual(shell.stderr, "")

    def test_callbacks_of_an_earlier_document_only_warn(self):
        shell, first = self.open("reload_callbacks.html", where=lambda r: r.get("step") == 1)
        reports = [first] + [self.server.report(where=lambda r, s=s: r.get("step") == s)
                             for s in (2, 3)]
        for report in reports:
            self.assertPassed(report)
        self.assertEqual([len(r["warnings"]) for r in reports], [0, 2, 0])
        # The late answers stayed in the page: the one request of all three documents is the
        # invoke of the last.
        self.assertEqual([r["cmd"] for r in self.scheme_requests()], ["name"])
        self.assertEqual(self.port_messages(), [])
        self.assertEqual(shell.stderr, "")

    def test_the_invoke_key_is_in_no_property_and_no_function_source(self):
        for query, transport in (("", "custom protocol"), ("?csp=1", "message port"),
                                 ("?oracle=1", "custom protocol")):
            with self.subTest(query=query):
                shell, report = self.open("key_secrecy.html" + query)
                self.assertPassed(report)
                self.assertEqual(report["transport"], transport)
                key = self.invoke_key()
                # The key the page's requests carried is the one looked for.
                if transport == "custom protocol":
                    sent = [value for r in self.scheme_requests()
                            for value in r["headers"]["zarv-invoke-key"]]
                else:
                    sent = [m["invokeKey"] for m in self.port_messages()]
                self.assertGreaterEqual(len(sent), 7)
                self.assertEqual(set(sent), {key})
                self.assertGreater(len(report["texts"]), 100)
                self.assertEqual([text for text in report["texts"] if key in text], [])
                lines = shell.stderr.splitlines()
                if report["oracle"] is None:
                    self.assertEqual(lines, [])
                else:
                    self.assertEqual(report["oracle"]["answered"], [])
                    self.assertGreater(report["oracle"]["tried"], 0)
                    self.assertEqual(len(lines), report["oracle"]["tried"], lines)
                    for line in lines:
                        self.assertIn("wrong invoke key", line)
                        self.assertNotIn(key, line)
                shell.close()

    def test_every_form_of_answer_reaches_the_page_as_its_value(self):
        for query, transport in (("", "custom protocol"), ("?csp=1", "message port")):
            with self.subTest(transport=transport):
                shell, report = self.open("answer_values.html" + query, "--echo-component")
                self.assertPassed(report)
                self.assertEqual(report["transport"], transport)
                self.assertEqual(shell.stderr, "")
                shell.close()

    def test_payloads_and_headers_arrive_as_the_page_sent_them(self):
        for query in ("", "?csp=1"):
            with self.subTest(query=query):
                shell, report = self.open("payloads.html" + query)
                self.assertPassed(report)
                if query:
                    self.assertEqual(report["transport"], "message port")
                    self.assertEqual(self.scheme_requests(), [])
                    self.check_port_payloads(report)
                else:
                    self.assertEqual(report["transport"], "custom protocol")
                    self.assertEqual(self.port_messages(), [])
                    self.check_scheme_payloads(report)
                self.assertEqual(shell.stderr, "")
                shell.close()

    def check_scheme_payloads(self, report):
        key = self.invoke_key()
        requests = self.scheme_requests()
        by_cmd = {r["cmd"]: r for r in requests}
        self.assertEqual(len(by_cmd), len(requests), "one request per command")
        for want in report["expected"]:
            with self.subTest(cmd=want["cmd"]):
                got = by_cmd[want["cmd"]]
                self.assertEqual(got["method"], "POST")
                self.assertEqual(got["headers"]["content-type"], [want["contentType"]])
                self.assertEqual(got["headers"]["origin"], [self.server.origin])
                self.assertEqual(got["headers"]["zarv-invoke-key"], [key])
                if want["body"] is not None:
                    self.assertEqual(list(got["body"]), want["body"])
                else:
                    self.assertEqual(got["body"].decode(), want["text"])
        for want in report["headers"]:
            with self.subTest(cmd=want["cmd"]):
                headers = by_cmd[want["cmd"]]["headers"]
                for name, value in want["present"].items():
                    self.assertEqual(headers[name], [value])
                self.assertEqual(headers["zarv-invoke-key"], [key])
                for name in ("zarv-callback", "zarv-error"):
                    self.assertEqual(len(headers[name]), 1)
                    self.assertTrue(headers[name][0].isdigit())
                    self.assertNotIn(headers[name][0], ("1", "2"))
        for cmd in report["never"]:
            self.assertNotIn(cmd, by_cmd)

    def check_port_payloads(self, report):
        key = self.invoke_key()
        messages = self.port_messages()
        by_cmd = {m["cmd"]: m for m in messages}
        self.assertEqual(len(by_cmd), len(messages), "one message per command")
        for want in report["expected"]:
            with self.subTest(cmd=want["cmd"]):
                got = by_cmd[want["cmd"]]
                self.assertEqual(got["payload"], want["port"])
                self.assertIs(got["options"]["customProtocolIpcBlocked"], True)
                self.assertEqual(got["invokeKey"], key)
        for want in report["headers"]:
            with self.subTest(cmd=want["cmd"]):
                got = by_cmd[want["cmd"]]
                self.assertEqual(got["options"]["headers"]["x-test"], want["present"]["x-test"])
                self.assertEqual(got["invokeKey"], key)
        for cmd in report["never"]:
            self.assertNotIn(cmd, by_cmd)

    # id -> whether a press on it is a drag region (the rules of the window component's script).
    DRAG_CASES = {
        "deep-button": False, "marked-button": True, "plain-child": False, "plain-self": True,
        "true-self": True, "false-child": False, "deep-self": True, "other-value": True,
        "tabindex-0": False, "tabindex-minus-1": True, "role-button": False,
        "role-presentation": True, "editable": False, "editable-false": True, "link": False,
        "input": False, "shadow-host-span": True, "shadow-host-button": False, "svg-rect": False,
        "no-region": False,
    }

    def test_drag_regions_take_real_presses_and_the_window_stays_put(self):
        shell, synthetic = self.open("drag_regions.html", where=lambda r: r["phase"] == "synthetic")
        self.assertPassed(synthetic)
        layout = self.server.report(where=lambda r: r.get("phase") == "layout")
        self.assertEqual(layout["order"], [*self.DRAG_CASES, "double", "done"])
        self.page_height = layout["height"]
        scale = layout["devicePixelRatio"]
        point = {id: (round(p["x"] * scale), round(p["y"] * scale))
                 for id, p in layout["layout"].items()}
        window = self.main_window()
        before = self.display.geometry(window)

        dragging = "plugin:window|start_dragging"
        maximise = "plugin:window|internal_toggle_maximize"
        # Requests since the real presses began; the synthetic ones came before.
        earlier = len(self.scheme_requests())
        count = lambda cmd: [r["cmd"] for r in self.scheme_requests()[earlier:]].count(cmd)
        drags = 0
        for id, drag in self.DRAG_CASES.items():
            self.click(*point[id])
            if drag:
                drags += 1
                wait_until(lambda: count(dragging) == drags, message=f"the request for {id}")

        # A double click, then one with a 5 px move before the second release. Each starts once
        # the toolkit's double-click time after the press before it has passed: when that time
        # runs out between two presses it resets their count.
        x, y = point["double"]
        self.point_at(x, y)
        time.sleep(DOUBLE_CLICK_PAUSE)
        self.display.click()
        time.sleep(0.08)
        self.display.click()
        wait_until(lambda: count(maximise) == 1, message="the maximise request")
        self.point_at(x - 40, y)
        time.sleep(DOUBLE_CLICK_PAUSE)
        self.display.click()
        time.sleep(0.08)
        self.display.button(1, True)
        self.display.pointer_by(5, 0)
        self.display.button(1, False)
        self.click(*point["done"])
        real = self.server.report(where=lambda r: r.get("phase") == "real")

        self.assertEqual((count(dragging), count(maximise)), (drags + 2, 1))
        log = real["log"]
        requests = sorted(e["reason"] for e in log if e["kind"] == "request")
        self.assertEqual(requests, sorted([refused(dragging)] * (drags + 2) + [refused(maximise)]))

        presses = [e for e in log if e["kind"] != "request"]
        want = []
        for id, drag in self.DRAG_CASES.items():
            shown = "in-shadow" if id.startswith("shadow-host") else id
            want.append(("mousedown", shown, 1, drag))
            if not drag:
                want.append(("reached-window", 1))
            want.append(("mouseup", shown, 1, False))
        for _ in range(2):  # the plain double click and the moved one
            want += [("mousedown", "double", 1, True), ("mouseup", "double", 1, False),
                     ("mousedown", "double", 2, False), ("reached-window", 2),
                     ("mouseup", "double", 2, False)]
        want += [("mousedown", "done", 1, False), ("reached-window", 1),
                 ("mouseup", "done", 1, False)]
        got = [(e["kind"], e["detail"]) if e["kind"] == "reached-window"
               else (e["kind"], e["id"], e["detail"], e["prevented"]) for e in presses]
        self.assertEqual(got, want)
        moved = [e for e in presses if e["kind"] == "mouseup" and e["detail"] == 2][1]
        self.assertEqual(moved["x"], x - 40 + 5)

        # A press that keeps its default still focuses; a consumed one does not.
        active = {e["id"]: e["active"] for e in presses if e["kind"] == "mousedown"}
        for id in ("deep-button", "tabindex-0", "editable", "input"):
            self.assertEqual(active[id], id)
        self.assertNotEqual(active["marked-button"], "marked-button")

        self.assertEqual(self.display.geometry(window), before)
        self.assertEqual(shell.stderr, "")

    def test_zoom_hotkeys_only_in_a_web_view_built_with_them(self):
        # Each taken key or wheel step asks for the next zoom, which stays 1 as every request is
        # refused; Ctrl+0 at 1 asks nothing.
        zoom = "plugin:webview|set_webview_zoom"
        for args, query, levels in ((("--zoom-hotkeys",), "?zoom=1", [1.2, 1.2, 0.8, 1.2, 0.8]),
                                    ((), "", [])):
            with self.subTest(enabled=bool(levels)):
                shell, report = self.open("zoom_hotkeys.html" + query, *args)
                self.assertPassed(report)
                self.assertEqual(report["enabled"], bool(levels))
                asked = [json.loads(r["body"])["value"] for r in self.scheme_requests()
                         if r["cmd"] == zoom]
                self.assertEqual(asked, levels)
                self.assertEqual(shell.stderr, "")
                shell.close()


if __name__ == "__main__":
    unittest.main()
