"""Debian's Orca screen reader on a test's accessibility bus, with no speech server: what it says
is read from its debug log, which records every utterance."""

import os
import re
import shutil
import subprocess
import tempfile
import threading
import tty

from harness import HERE, SYSTEM_PYTHON
from xserver import stop, wait_until

ORCA = "/usr/bin/orca"
# Orca's own settings, which it runs as Python at start-up: no speech server (the utterances still
# reach the log; speech-dispatcher, with no sound device, stalls Orca after a few of them), no
# braille or sounds, and typed characters spoken from the text that the focused object reports
# inserted rather than from the keys that Orca sees pressed.
CUSTOMIZATIONS = """\
import orca.settings as settings
settings.speechServerFactory = None
settings.enableBraille = False
settings.enableSound = False
settings.enableKeyEcho = False
settings.enableEchoByCharacter = True
"""
UTTERANCE = re.compile(r" - SPEECH OUTPUT: '(.*?)' ?(?:\{.*\})?$")
# What Orca logs once its event listeners are registered: Orca 48 (Debian 13), Orca 43 (Debian 12).
LISTENING = re.compile(r"ORCA: Starting (Atspi main event loop|registry)")


def installed():
    return os.path.exists(ORCA)


class ScreenReader:
    """Orca, started on `bus` (an accessibility.AccessibleBus) in `display`, with a home and
    settings of its own."""

    def __init__(self, display, bus):
        self.home = tempfile.mkdtemp(prefix="zarv-orca-")
        prefs = os.path.join(self.home, "orca")
        os.mkdir(prefs)
        with open(os.path.join(prefs, "orca-customizations.py"), "w") as f:
            f.write(CUSTOMIZATIONS)
        self._lines = []
        self._lock = threading.Lock()
        # Orca's log is buffered by line only when it is a terminal; through a pseudo-terminal
        # it can be read as Orca writes it.
        self._master, self._slave = os.openpty()
        tty.setraw(self._slave)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        env = display.program_env(self.home, bus=bus.address)
        self.output = open(os.path.join(self.home, "output.txt"), "wb")
        self.process = subprocess.Popen(
            [SYSTEM_PYTHON, os.path.join(HERE, "orca_program.py"), "--user-prefs", prefs,
             "--debug-file", os.ttyname(self._slave)],
            env=env, stdin=subprocess.DEVNULL, stdout=self.output, stderr=subprocess.STDOUT)
        try:
            wait_until(lambda: LISTENING.search(self._log()) or self.process.poll() is not None,
                       timeout=30, message="Orca to listen to accessibility events")
            if self.process.poll() is not None:
                raise RuntimeError("Orca ended at start-up:\n" + self._output())
        except BaseException:
            self.close()
            raise

    def _read(self):
        pending = b""
        while True:
            try:
                data = os.read(self._master, 65536)
            except OSError:  # no end of the terminal is open any more
                break
            if not data:
                break
            *lines, pending = (pending + data).split(b"\n")
            with self._lock:
                self._lines.extend(line.decode(errors="replace") for line in lines)

    def _log(self):
        with self._lock:
            return "\n".join(self._lines)

    def _output(self):
        with open(self.output.name, errors="replace") as f:
            return f.read()

    def spoken(self):
        """What Orca has said so far, utterance by utterance."""
        with self._lock:
            return [m.group(1) for m in map(UTTERANCE.search, self._lines) if m]

    def wait_to_say(self, predicate, message):
        """Waits until predicate(spoken()) holds and returns its value; fails with what Orca
        said."""
        try:
            return wait_until(lambda: predicate(self.spoken()), message=message)
        except AssertionError as error:
            raise AssertionError(f"{error}; Orca said {self.spoken()}") from None

    def type_and_hear(self, display, text):
        """Types text into the focused window one character at a time, each once Orca has said
        the one before. Orca says a character that the focused object reports inserted only
        while its key is the last one pressed, and on a loaded machine those reports come later
        than the keys that Orca sees, so at a steady pace it would pass over some. A space alone,
        which ends a word, Orca does not say."""
        start = len(self.spoken())
        for count in range(1, len(text) + 1):
            display.type(text[count - 1])
            expected = [c for c in text[:count] if c != " "]
            self.wait_to_say(
                lambda spoken: [u for u in spoken[start:] if len(u) == 1 and u != " "] == expected,
                message=f"Orca to say {text[:count]!r}, character by character")

    def close(self):
        stop(self.process, timeout=10)
        self.output.close()
        os.close(self._slave)
        self._reader.join(10)
        os.close(self._master)
        shutil.rmtree(self.home, ignore_errors=True)
