"""The bridge under load and hostile input: floods over both transports, requests that no bridge
would build, frames of other origins, and attempts to get at the message port."""

import json
import os
import shutil
import tempfile
import unittest
import urllib.parse

from harness import PAGES, PageServer, ShellTestCase, wait_until
from processes import resident_kib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# CI floods 20k invokes per transport; ZARV_FLOOD_COUNT=100000 gives the recorded run.
FLOOD_COUNT = int(os.environ.get("ZARV_FLOOD_COUNT", "20000"))
FLOOD_SAMPLE = min(10000, FLOOD_COUNT // 2)
# A sanitizer build keeps freed memory in quarantine, so its resident size says nothing about
# leaks (its leak check does); it floods fewer invokes, set by the asan test preset.
SANITIZED = "ASAN_OPTIONS" in os.environ
FALLBACK = "[ZARV Terminal] The ipc custom protocol failed; this page uses the message port"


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


def wait_for_settled_memory(pid):
    """Waits until the process's resident memory has stayed within 256 KiB for a second, or for
    30 s on a machine too loaded for that (the growth measured after it tells)."""
    readings = []

    def settled():
        readings.append(resident_kib(pid))
        recent = readings[-5:]
        return len(recent) == 5 and max(recent) - min(recent) < 256

    try:
        wait_until(settled, timeout=30, interval=0.25, message="settled memory")
    except AssertionError:
        pass


class FloodTest(ShellTestCase):
    def one_flood(self, shell, nth):
        """The flood's report once every invoke got its refusal, and how far the UI process's
        resident memory grew (KiB) from the sample to the end."""
        self.server.report(where=lambda r: r.get("event") == "sample" and r["round"] == nth,
                           timeout=120)
        after_sample = resident_kib(shell.process.pid)
        result = self.server.report(where=lambda r: r.get("event") == "flood" and
                                    r["round"] == nth, timeout=max(60, FLOOD_COUNT / 200))
        at_end = resident_kib(shell.process.pid)
        print(f"\n{FLOOD_COUNT} invokes in {result['seconds']:.1f} s; UI process VmRSS "
              f"{after_sample} KiB at {FLOOD_SAMPLE}, {at_end} KiB at the end", flush=True)
        self.assertEqual((result["answered"], result["unanswered"], result["stalled"],
                          result["resolved"]), (FLOOD_COUNT, 0, False, 0))
        self.assertEqual(result["wrong"], [])
        return result, at_end - after_sample

    def flood(self):
        query = f"count={FLOOD_COUNT}&inflight=256&sample={FLOOD_SAMPLE}"
        shell, _ = self.load(("--url", "reliability/flood.html?" + query),
                             page="/reliability/flood.html")
        # The program's own start-up work goes on for a while after the load; the flood, whose
        # growth is measured, begins after it.
        if not SANITIZED:
            wait_for_settled_memory(shell.process.pid)
        self.server.route("/reliability/go")
        result, growth = self.one_flood(shell, 1)
        if not SANITIZED and growth >= 2048:
            # A loaded machine can raise the program's high-water mark once, while its queues
            # wait for the processor; a leak grows again in a second flood of the same page.
            self.server.route("/reliability/again")
            _, growth = self.one_flood(shell, 2)
            self.assertLess(growth, 2048)
        self.assertTrue(shell.running())
        self.assertEqual(shell.stderr, "")
        return result

    def test_every_invoke_over_the_custom_protocol_gets_its_one_answer(self):
        result = self.flood()
        # No answer came for a callback that was already answered, and nothing fell back.
        self.assertEqual(result["warnings"], [])

    def test_every_invoke_over_the_message_port_gets_its_one_answer(self):
        serve_without_ipc_fetch(self.server, "flood.html")
        result = self.flood()
        # The invokes in flight when the scheme first failed each warned once; nothing else did.
        self.assertTrue(0 < len(result["warnings"]) <= 256, len(result["warnings"]))
        self.assertEqual([w for w in result["warnings"] if not w.startswith(FALLBACK)], [])


class HostileInputTest(ShellTestCase):
    def test_each_hostile_request_gets_its_error_and_the_shell_stays_well(self):
        rounds = 5
        shell, _ = self.load(("--url", f"reliability/hostile.html?rounds={rounds}",
                              "--expose-invoke-key"), page="/reliability/hostile.html")
        memory = []
        for _ in range(rounds):
            self.server.report(where=lambda r: r.get("event") == "round", timeout=120)
            memory.append(resident_kib(shell.process.pid))
        r = self.server.report(where=lambda r: r.get("event") == "hostile", timeout=120)
        print(f"\nUI process VmRSS after each round of 64 MB inputs: {memory} KiB", flush=True)
        # Each round sends three 64 MB inputs. The allocator keeps some freed memory, so the
        # figures wander by up to about 90 MB on a loaded machine; a round that kept even one
        # input would add 64 MB each time, 256 MB over the four rounds after the first.
        self.assertLess(memory[-1] - memory[0], 2 * 64 * 1024, memory)

        UNSIGNED_32 = "must be an unsigned 32-bit number"

        def scheme(status, body, result=None):
            return {"status": status, "result": result, "body": body}

        def scheme_error(message):
            return scheme(200, f'"{message}"', "error")

        expected = {
            "body64MB": scheme_error(refused("plugin:hostile|big")),
            "json64MB": scheme_error(refused("plugin:hostile|big")),
            "nested100k": scheme(500, "too deep"),
            "nested512": scheme_error(refused("plugin:hostile|deep")),
            "pathInvalidUtf8": scheme_error("Command \ufffd\ufffdname not found"),
            "pathOverlong": scheme_error("Command \ufffd\ufffd not found"),
            "componentInvalidUtf8": scheme_error(refused("plugin:\ufffd|x")),
            "callbackLatin1": scheme(500, "Zarv callback header value must be a string"),
            "keyLatin1": scheme(500, "Zarv invoke key header value must be a string"),
            "headerLatin1": scheme_error("Command greet not found"),
            "contentTypeLatin1": scheme_error("Command greet not found"),
            "header1MB": scheme_error("Command greet not found"),
            "callback1MB": scheme(500, "Zarv callback header value must be a numeric string"),
            "key1MB": "no answer",
            "callback2e32": scheme(500, "Zarv callback header value must be a numeric string"),
            "error2e32": scheme(500, "Zarv error header value must be a numeric string"),
            "portNotJson": {"consoleError": "syntax error"},
            "portEmpty": {"consoleError": "incomplete JSON"},
            "portArray": {"consoleError": "an invoke message must be a JSON object"},
            "portKeyNumber": {"consoleError": "field `invokeKey` must be a string"},
            "portKeyNull": {"consoleError": "field `invokeKey` must be a string"},
            "portKeyObject": {"consoleError": "field `invokeKey` must be a string"},
            "portCallback2e32": {"consoleError": "field `callback` " + UNSIGNED_32},
            "portError2e32": {"consoleError": "field `error` " + UNSIGNED_32},
            "portNested100k": {"consoleError": "too deep"},
            "portNested512": {"error": refused("plugin:hostile|deep")},
            "port64MB": {"error": refused("plugin:hostile|big")},
            "after": refused("plugin:hostile|after"),
        }
        for name, answer in expected.items():
            self.assertEqual(r[name], answer, name)
        # The highest callback id is a valid one: its answer came, to a callback this page lacks.
        self.assertEqual(len(r["portCallbackMax"]), 1)
        self.assertIn("No callback with id 4294967295.", r["portCallbackMax"][0])
        # A lone surrogate has no UTF-8 form: the message is cut short at it on the way, and
        # the JSON parser refuses its escaped form.
        self.assertEqual(r["portLoneSurrogate"], {"consoleError": "incomplete JSON"})
        self.assertEqual(r["portEscapedSurrogate"], {"consoleError": "syntax error"})
        self.assertTrue(shell.running())
        # The one request with a wrong key (the 1 MB one) wrote the one line.
        self.assertEqual(wrong_key_lines(shell.stderr), (1, 1))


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
        # No frame has a port of its own, so nothing comes back over one, however the frame
        # dresses up its window.
        self.assertEqual(r["hasPort"], {name: False for name in ("same", "cross", "sandboxed",
                                                                 "data")})
        silent = {step: "no answer" for step in ("none", "guessed", "key", "disguised")}
        self.assertEqual(r["port"], {name: silent for name in ("same", "cross", "sandboxed",
                                                               "data")})
        self.assertEqual(r["consoleErrors"], [])
        # One line for each guessed key that reached the key check: two over the scheme (the
        # opaque frames' requests fail earlier, on their Origin).
        self.assertEqual(wrong_key_lines(shell.stderr), (2, 2))

        # Then the main page went to the other origin, whose bare names are refused.
        remote_page = other.report(where=lambda r: r.get("event") == "remote")
        self.assertEqual(remote_page["invoke"], {"rejected": refused("greet")})
        self.assertEqual(remote_page["port"], {"error": refused("greet")})
        self.assertEqual(remote_page["scheme"]["body"], f'"{refused("greet")}"')


class SubFrameTest(ShellTestCase):
    def test_no_sub_frame_has_a_message_port(self):
        other = PageServer()
        self.addCleanup(other.close)
        self.load(("--url", f"reliability/sub_frames.html?other={other.origin}"),
                  page="/reliability/sub_frames.html")
        r = self.server.report(where=lambda r: r.get("event") == "sub-frames", timeout=60)
        self.assertEqual(r["main"], "object")
        self.assertEqual(r["frames"], {
            "blank": "undefined", **{name: "none" for name in (
                "same", "cross", "sandboxed", "sandboxedSameOrigin", "data", "srcdoc", "nested",
                "nestedInner")}})


class DocumentTest(ShellTestCase):
    def test_a_message_carries_the_url_of_the_document_that_posted_it(self):
        # The page on the other origin posts while the frame loads a page of the shell's origin,
        # which the server holds back: every message it sent must be told as its own.
        other = PageServer()
        self.addCleanup(other.close)
        with open(os.path.join(PAGES, "reliability", "arrived.html"), "rb") as f:
            self.server.route("/reliability/arrived.html", f.read(),
                              {"Content-Type": "text/html"}, delay=1.5)
        scratch = tempfile.mkdtemp(prefix="zarv-documents-")
        self.addCleanup(shutil.rmtree, scratch, True)
        record = os.path.join(scratch, "ipc.jsonl")
        shell = self.start("--url", f"reliability/documents.html?other={other.origin}",
                           "--record-ipc", record, "--expose-invoke-key")
        arrived = self.server.report(where=lambda r: r.get("event") == "arrived", timeout=60)

        with open(record, encoding="utf-8") as f:
            lines = f.read().split("\n")[:-1]
        posts = [json.loads(r) for r in lines]
        posts = [p for p in posts if p["kind"] == "port"]
        leaving = {p["url"] for p in posts
                   if json.loads(p["message"])["cmd"].startswith("plugin:leaving|")}
        back = urllib.parse.quote(self.server.origin + "/reliability/arrived.html", safe="")
        self.assertGreater(len(posts), 1)
        self.assertEqual(leaving, {f"{other.origin}/reliability/leaving.html?back={back}"})
        # The answers to that page's messages went to it or nowhere: none reached the next page.
        self.assertEqual(arrived["reached"], [])
        self.assertEqual(shell.stderr, "")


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
