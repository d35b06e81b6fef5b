"""Runs the real shell in a private display against pages served by a local HTTP server: an X
server, or a Wayland compositor when ZARV_TEST_DISPLAY is "wayland"."""

import faulthandler
import http.server
import json
import os
import queue
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

WAYLAND = os.environ.get("ZARV_TEST_DISPLAY") == "wayland"
if WAYLAND:
    from wayland import Display
else:
    from xserver import Display
from xserver import wait_until  # noqa: F401 (the tests take it from here)

# CTest ends a module that runs out of time without a word of where it was: shortly before that,
# every thread's stack goes to standard error.
if os.environ.get("ZARV_TEST_TIMEOUT"):
    faulthandler.dump_traceback_later(max(int(os.environ["ZARV_TEST_TIMEOUT"]) - 20, 10))

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES = os.path.join(HERE, "pages")
SHELL = os.environ.get("ZARV_TEST_SHELL", "")
# Debian's interpreter, which has the GTK and AT-SPI bindings (python3-gi), whatever python3 runs
# the tests; the helper programs that need them run under it.
SYSTEM_PYTHON = "/usr/bin/python3"
# How long a program told to quit may take; a sanitizer build checks for leaks on the way out.
QUIT_TIMEOUT = 30.0
# What AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer print when they find a fault.
SANITIZER_REPORT = re.compile(
    r"==\d+==(ERROR|WARNING): \w+Sanitizer|runtime error: |SUMMARY: \w+Sanitizer")
# The web engine's sandbox, run as root with a session bus address that names no socket, once
# left this empty file on a machine's root; from then on every GTK program there takes itself for
# sandboxed (portals for settings and file choosers, no _NET_WM_PID on its windows).
SANDBOX_MARKER = "/.flatpak-info"


def guard_machine(test):
    """Fails `test`, by name, when the sandbox marker is on this machine's root before it starts or
    appears while it runs."""
    if os.path.exists(SANDBOX_MARKER):
        test.fail(f"{SANDBOX_MARKER} is on this machine's root before {test.id()} starts: every "
                  "GTK program here takes itself for sandboxed; remove it")

    def check():
        if os.path.exists(SANDBOX_MARKER):
            raise AssertionError(f"{SANDBOX_MARKER} appeared on this machine's root during "
                                 f"{test.id()}: every GTK program here now takes itself for "
                                 "sandboxed; remove it")
    test.addCleanup(check)


class _Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, request, client_address, server):
        super().__init__(request, client_address, server, directory=server.root)

    def log_message(self, *args):
        pass

    def _record(self):
        self.server.requests.append((self.command, self.path))
        self.server.request_headers.append(dict(self.headers))

    def end_headers(self):
        path, _, query = self.path.partition("?")
        extra = dict(self.server.path_headers.get(path, {}))
        for pair in query.split("&"):
            extra.update(self.server.query_headers.get(pair, {}))
        for name, value in extra.items():
            self.send_header(name, value)
        super().end_headers()

    def do_GET(self):
        self._record()
        route = self.server.routes.get(self.path.split("?")[0])
        if route is None:
            return super().do_GET()
        status, headers, body, delay = route
        time.sleep(delay)
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the engine may stop reading a response it will not show

    def do_POST(self):
        self._record()
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length)
        if self.path.startswith("/report"):
            self.server.reports.put(json.loads(body or b"null"))
        self.send_response(204)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.end_headers()


class PageServer:
    """Serves tests/e2e/pages on 127.0.0.1; pages POST what they saw to /report."""

    def __init__(self, root=PAGES):
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), _Handler)
        self.httpd.root = root
        self.httpd.requests = []
        self.httpd.request_headers = []
        self.httpd.routes = {}
        self.httpd.path_headers = {}
        self.httpd.query_headers = {}
        self.httpd.reports = queue.Queue()
        self.httpd.daemon_threads = True
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    @property
    def origin(self):
        return f"http://127.0.0.1:{self.httpd.server_address[1]}"

    @property
    def requests(self):
        return list(self.httpd.requests)

    def headers_of(self, path):
        """The headers of the first request for `path`."""
        for (method, seen), headers in zip(self.httpd.requests, self.httpd.request_headers):
            if seen == path:
                return headers
        return None

    def paths(self):
        return [path for _, path in self.requests]

    def route(self, path, body=b"", headers=None, status=200, delay=0.0):
        """Answers GET `path` with this body and these headers instead of a file, `delay` seconds
        after the request came (a slow server)."""
        self.httpd.routes[path] = (status, headers or {}, body, delay)

    def add_headers(self, headers, path=None, query=None):
        """Sends these headers too with every answer for `path`, or for any path whose query has
        the `query` item (such as "csp=1")."""
        table = self.httpd.path_headers if path is not None else self.httpd.query_headers
        table.setdefault(path if path is not None else query, {}).update(headers)

    def report(self, timeout=20.0, where=lambda report: True):
        """The next report for which `where` holds; earlier ones are dropped."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("timed out waiting for a report from the page")
            try:
                report = self.httpd.reports.get(timeout=left)
            except queue.Empty:
                continue
            if where(report):
                return report

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Shell:
    """The program under test, started with its own home and data directories.

    It is the test build given `frontend` on its command line, unless `command` names another
    program to run (such as an installed one, whose frontend is compiled in)."""

    def __init__(self, display, frontend, *args, home=None, command=None,
                 check_leaks=True, bus=None, environment=None):
        self.display = display
        self.home = home or tempfile.mkdtemp(prefix="zarv-home-")
        self._own_home = home is None
        env = display.program_env(self.home, bus=bus.address if bus else None)
        for name, value in (environment or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        if not check_leaks:
            # Memory errors are still reported; only the leak check at exit is off, and with it
            # the slow unwinding at each allocation that the leak suppressions need to name the
            # system libraries' frames (it makes every call into the toolkit several times slower).
            env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "")
                                   + ":detect_leaks=0:fast_unwind_on_malloc=1")
        # Programs may share a home: each writes its standard error to a file of its own.
        fd, self.stderr_path = tempfile.mkstemp(prefix="stderr-", suffix=".txt", dir=self.home)
        self._stderr = os.fdopen(fd, "wb")
        command = command or [SHELL, "--frontend", frontend]
        self.process = subprocess.Popen([*command, *args], env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=self._stderr)

    def wait(self, timeout=20.0):
        return self.process.wait(timeout)

    def running(self):
        return self.process.poll() is None

    def send(self, line):
        self.process.stdin.write(line.encode() + b"\n")
        self.process.stdin.flush()

    @property
    def stderr(self):
        self._stderr.flush()
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return self.display.without_session_noise(f.read())

    def close(self):
        """Ends the program as Quit would, so that a sanitizer build checks for leaks at exit; a
        sanitizer report on standard error then fails the test. Closing again does nothing."""
        if self._stderr.closed:
            return
        if self.running():
            try:
                self.send("quit")
                self.process.wait(QUIT_TIMEOUT)
            except (OSError, subprocess.TimeoutExpired):
                self.process.send_signal(signal.SIGKILL)
                self.process.wait()
        self.process.stdin.close()
        stderr = self.stderr
        self._stderr.close()
        if self._own_home:
            shutil.rmtree(self.home, ignore_errors=True)
        if SANITIZER_REPORT.search(stderr):
            raise AssertionError("sanitizer report on standard error:\n" + stderr)


BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={dir}</listen>
  <servicedir>{dir}/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


PORTAL_SERVICE = """[D-BUS Service]
Name=org.freedesktop.portal.Desktop
Exec={python} {portal} --service
"""


class SessionBus:
    """A private D-Bus session bus, for programs that are to find each other on it. It starts only
    the services whose files are given (the machine's desktop portal, say, is never activated on
    it: one without a working backend holds up every GTK program's first window) and, as a
    desktop's bus does, a desktop portal when a program asks for one: the tests' own, with no
    settings, unless `portal` is false. Without one, the web process's toolkit drops the bus
    connection it opened to look for it, and the sandbox's bus proxy now and then warns on
    standard error that its last reply found the connection gone."""

    def __init__(self, services=(), env=None, portal=True):
        self.dir = tempfile.mkdtemp(prefix="zarv-bus-")
        os.mkdir(os.path.join(self.dir, "services"))
        for service in services:
            shutil.copy(service, os.path.join(self.dir, "services"))
        if portal:
            with open(os.path.join(self.dir, "services", "zarv-test-portal.service"), "w") as f:
                f.write(PORTAL_SERVICE.format(
                    python=SYSTEM_PYTHON,
                    portal=shlex.quote(os.path.join(HERE, "settings_portal.py"))))
        config = os.path.join(self.dir, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG.format(dir=self.dir))
        self.process = subprocess.Popen(
            ["dbus-daemon", "--config-file", config, "--nofork", "--print-address=1"],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.address = self.process.stdout.readline().decode().strip()
        if not self.address:
            raise RuntimeError("dbus-daemon did not start")

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class ShellTestCase(unittest.TestCase):
    """Each test gets a display, a page server and a way to start the shell."""

    window_manager = True
    # Whether a sanitizer build checks the program for leaks when it ends (memory errors are
    # always reported).
    check_leaks = True

    def setUp(self):
        if not SHELL:
            self.skipTest("ZARV_TEST_SHELL is not set")
        guard_machine(self)
        self.display = Display(window_manager=self.window_manager)
        self.addCleanup(self.display.close)
        self.server = PageServer()
        self.addCleanup(self.server.close)

    def start(self, *args, frontend=None, home=None, check_leaks=None, bus=None,
              environment=None):
        """Starts the shell; `environment` changes its environment (None removes a variable)."""
        if check_leaks is None:
            check_leaks = self.check_leaks
        shell = Shell(self.display, frontend or self.server.origin + "/", *args, home=home,
                      check_leaks=check_leaks, bus=bus, environment=environment)
        self.addCleanup(shell.close)
        return shell

    def main_window(self):
        return wait_until(lambda: self.display.windows(), message="the main window")[0]

    def page_origin_in_window(self, window):
        """Where the page area starts in the window: below anything the window shows above it."""
        return self.display.window_size(window)[1] - self.page_height

    def key(self, *keys, window=None):
        """Real key presses into a window (the main one unless given), made active first."""
        self.display.activate(window or self.main_window())
        self.display.key(*keys)

    def point_at(self, x, y):
        """Moves the real pointer to a point of the page (page coordinates) of the main window,
        made active first."""
        window = self.main_window()
        self.display.activate(window)
        self.display.pointer_to(window, x, y + self.page_origin_in_window(window))

    def click(self, x, y, button=1):
        """A real click at a point of the page (page coordinates), into the active main window."""
        self.point_at(x, y)
        self.display.click(button)

    def screen_pixels(self, area=None):
        """The screen as a screenshot of the display shows it, as 8-bit RGB: all of it, or the
        area (x, y, width, height)."""
        crop = ["-crop", "{2}x{3}+{0}+{1}".format(*area)] if area else []
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "screen.png")
            self.display.screenshot(path)
            return subprocess.run(["convert", path, *crop, "-depth", "8", "rgb:-"],
                                  capture_output=True, check=True).stdout

    def screen_colour(self, x, y):
        """The colour (red, green, blue) at a point of the screen."""
        return tuple(self.screen_pixels((x, y, 1, 1)))

    def session_bus(self, portal=True):
        """A session bus of this test's own (with the tests' desktop portal, unless not)."""
        bus = SessionBus(portal=portal)
        self.addCleanup(bus.close)
        return bus

    def load(self, shell_args=(), page="/", **kwargs):
        """Starts the shell on a page and waits for the page's load report."""
        shell = self.start(*shell_args, **kwargs)
        report = self.server.report(where=lambda r: r.get("event") == "load")
        self.assertEqual(report.get("page"), page)
        self.page_height = report["height"]
        return shell, report
