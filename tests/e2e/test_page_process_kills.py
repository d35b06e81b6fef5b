"""The page's web process killed again and again while invokes are in flight."""

import os
import signal
import time
import unittest

from harness import ShellTestCase
from processes import web_processes

KILLS = 20
# The shell reloads at once after a crash, but waits 1 s, 2 s, 4 s ... when the crash comes
# within 5 s of its previous reload. Every third kill waits that window out, so the waits stay
# at 1 s and 2 s.
QUIET = 5.5


class PageProcessKillTest(ShellTestCase):
    def test_the_page_comes_back_after_every_kill_and_answers_again(self):
        shell, _ = self.load(("--url", "reliability/crash.html", "--expose-invoke-key"),
                             page="/reliability/crash.html")
        window = self.main_window()
        documents = []
        killed = set()
        started = time.monotonic()
        for kill in range(KILLS + 1):
            # A new document whose invokes, over both transports, were answered exactly.
            report = self.server.report(
                where=lambda r: r.get("event") == "flowing" and
                r["documentId"] not in documents, timeout=60)
            documents.append(report["documentId"])
            self.assertEqual(report["wrong"], [], kill)
            if kill == KILLS:
                break
            if kill % 3 == 0 and kill > 0:
                time.sleep(QUIET)
            processes = [p for p in web_processes(shell.process.pid) if p not in killed]
            self.assertTrue(processes, kill)
            for process in processes:
                os.kill(process, signal.SIGKILL)
            killed.update(processes)
        print(f"\n{KILLS} kills in {time.monotonic() - started:.1f} s", flush=True)

        self.assertEqual(len(set(documents)), KILLS + 1)
        self.assertTrue(shell.running())
        self.assertEqual(self.display.windows(), [window])
        # Answers to requests of a dead document went nowhere, silently.
        self.assertEqual(shell.stderr, "")


if __name__ == "__main__":
    unittest.main()
