"""The terminal page's server (demo/terminal_server.py) as the end-to-end tests and the benchmarks
run it: with --events, on a port of its own, a program in each connection's pty."""

import json
import os
import subprocess
import tempfile
import threading
import time
import urllib.parse

from xserver import stop

HERE = os.path.dirname(os.path.abspath(__file__))
# Debian's interpreter, which has the server's aiohttp (python3-aiohttp).
SYSTEM_PYTHON = "/usr/bin/python3"
SERVER = os.path.join(HERE, "..", "..", "demo", "terminal_server.py")
# bash with none of the machine's settings, a short prompt and no history file.
BASH = ("bash", "--norc", "--noprofile")
BASH_ENV = {"PS1": "$ ", "HISTFILE": "/dev/null"}
PROMPT = "$"


class TerminalServer:
    """The server, started with --events, on a port of its own: each connection runs `command` in
    a new pty. Its events come in order; `next` takes them kind by kind (an input, a resize, a
    report of the page's, "page:screen" say), so waiting for one kind passes over no other. Each
    carries "at", when the server saw it on CLOCK_MONOTONIC (ns)."""

    def __init__(self, *command, env=None):
        self.cwd = tempfile.mkdtemp(prefix="zarv-terminal-")
        args = [SYSTEM_PYTHON, SERVER, "--events", "--cwd", self.cwd]
        for name, value in (env or {}).items():
            args += ["--env", f"{name}={value}"]
        self._stderr = tempfile.TemporaryFile()
        self.process = subprocess.Popen([*args, "--", *command], stdout=subprocess.PIPE,
                                        stderr=self._stderr, text=True)
        listening = json.loads(self.process.stdout.readline() or "null")
        if not listening:
            raise RuntimeError("the terminal server did not start:\n" + self.stderr)
        self.url = listening["url"]
        self.origin = f"http://127.0.0.1:{listening['port']}"
        self.token = urllib.parse.parse_qs(urllib.parse.urlsplit(self.url).fragment)["token"][0]
        self._events = []
        self._seen = {}  # how many events of each kind `next` has passed
        self._arrived = threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.process.stdout:
            event = json.loads(line)
            kind = event["event"]
            if kind == "page":
                event = dict(event["report"], at=event["at"])
                kind = "page:" + event["event"]
            with self._arrived:
                self._events.append((kind, event))
                self._arrived.notify_all()

    def events(self):
        """Every event so far, as (kind, event), in order."""
        with self._arrived:
            return list(self._events)

    def next(self, kind, where=lambda event: True, timeout=20.0, message=None):
        """The next event of `kind` for which `where` holds; those of that kind before it are
        passed over."""
        deadline = time.monotonic() + timeout
        with self._arrived:
            while True:
                of_kind = [event for k, event in self._events if k == kind]
                for index in range(self._seen.get(kind, 0), len(of_kind)):
                    self._seen[kind] = index + 1
                    if where(of_kind[index]):
                        return of_kind[index]
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"timed out waiting for {message or kind}")
                self._arrived.wait(left)

    def screen(self, where, timeout=20.0, message="the terminal to show it"):
        """The lines of the next screen the page drew for which `where(lines)` holds."""
        return self.next("page:screen", lambda e: where(e["lines"]), timeout, message)["lines"]

    def input_until(self, marker, timeout=20.0):
        """The bytes the page sent to the pty, message by message, before the next message that is
        `marker` (bytes)."""
        sent = []
        while True:
            data = bytes.fromhex(self.next("input", timeout=timeout,
                                           message=f"{marker!r} to reach the pty")["bytes"])
            if data == marker:
                return sent
            sent.append(data)

    @property
    def stderr(self):
        self._stderr.seek(0)
        return self._stderr.read().decode(errors="replace")

    def close(self):
        stop(self.process)
        self._reader.join(5)
        self.process.stdout.close()
        stderr = self.stderr
        self._stderr.close()
        subprocess.run(["rm", "-rf", self.cwd])
        if stderr:
            raise AssertionError("the terminal server wrote to standard error:\n" + stderr)
