import unittest

from harness import PageServer, ShellTestCase

REFUSED = '"Command plugin:window|set_title not allowed by ACL"'


def error(body):
    return {"status": 200, "result": "error", "type": "application/json", "body": body}


class InvokeProtocolTest(ShellTestCase):
    def test_every_request_gets_its_one_exact_answer(self):
        shell, _ = self.load(("--url", "ipc/protocol.html", "--expose-invoke-key"),
                             page="/ipc/protocol.html")
        r = self.server.report(where=lambda r: r.get("event") == "protocol")
        plain = lambda status, body: {"status": status, "result": None, "type": "text/plain",
                                      "body": body}
        self.assertEqual(r["refused"], error(REFUSED))
        self.assertEqual(r["bare"], error('"Command greet not found"'))
        self.assertEqual(r["caseSensitive"], error('"Command Plugin:window|set_title not found"'))
        self.assertEqual(r["channelMissing"], error('"missing channel id header"'))
        self.assertEqual(r["channelAbc"], error('"missing channel id header"'))
        self.assertEqual(r["channel7"], error('"data not found"'))
        self.assertEqual((r["options"]["status"], r["options"]["body"]), (200, ""))
        self.assertEqual(r["get"], plain(405, "only POST and OPTIONS are allowed"))
        self.assertEqual(r["noKey"], plain(500, "missing Zarv-Invoke-Key header"))
        self.assertEqual(r["textPlain"], plain(500, "content type text/plain is not implemented"))
        self.assertEqual(r["wrongKey"], "no answer")

        self.assertEqual(r["portRefused"], {"error": REFUSED.strip('"')})
        self.assertEqual(r["portBare"], {"error": "Command greet not found"})
        self.assertEqual(r["portChannel"], {"error": "data not found"})
        self.assertEqual(r["portWrongKey"], "no answer")
        self.assertEqual(len(r["consoleErrors"]), 2)
        self.assertIn("invalid header `bad name` `v`", r["consoleErrors"][1])
        self.assertTrue(r["ipcFrozen"])

        # Each wrong key wrote one line, and no line shows the key.
        lines = shell.stderr.splitlines()
        self.assertEqual(len(lines), 2, lines)
        self.assertTrue(all("wrong invoke key" in line for line in lines))

    def test_a_frame_of_another_origin_is_a_remote_sender(self):
        other = PageServer()
        self.addCleanup(other.close)
        self.load(("--url", f"ipc/frames.html?other={other.origin}", "--expose-invoke-key"),
                  page="/ipc/frames.html")
        r = self.server.report(where=lambda r: r.get("event") == "frames")
        # The frame has no message port: only the main frame's documents have one.
        self.assertEqual(r["port"], "no port")
        self.assertEqual(r["scheme"], error('"Command greet not allowed by ACL"'))


if __name__ == "__main__":
    unittest.main()
