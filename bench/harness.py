"""What the benchmark runner drives: the page server, the programs, /proc."""

import http.server
import json
import os
import queue
import subprocess
import threading
import time
import sys
import urllib.parse

# The end-to-end tests' X server, headless sway and /proc helpers serve the benchmarks too.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from processes import descendants  # noqa: E402
from xserver import Display, wait_until  # noqa: E402,F401 (the runner takes them from here)
import wayland  # noqa: E402


def open_display(kind):
    """The private display every program runs in: Xvfb with no window manager ("x11"), or a
    headless sway ("wayland", for the terminal case)."""
    return wayland.Display() if kind == "wayland" else Display(window_manager=False)


def is_wayland(display):
    return isinstance(display, wayland.Display)


def _script(kb):
    """A script of about `kb` KB of many small functions, as a web application's bundle is."""
    parts, size, i = ["window.__app = {"], 0, 0
    while size < kb * 1024:
        part = (f"f{i}(a, b) {{ const s = 'item-{i}-' + a; return s.length * {i % 97} + "
                f"(b || 0) + [a, b, {i}].indexOf(b); }},\n")
        parts.append(part)
        size += len(part)
        i += 1
    parts.append("};\n")
    return "".join(parts).encode()


class _Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, request, client_address, server):
        super().__init__(request, client_address, server, directory=server.root)

    def log_message(self, *args):
        pass

    def end_headers(self):
        # The message-port pages keep fetch away from the shell's "ipc" scheme, so the bridge
        # falls back to the message port from its first invoke on.
        if "transport=port" in self.path:
            self.send_header("Content-Security-Policy", "connect-src 'self'")
        super().end_headers()

    def do_GET(self):
        path, _, query = self.path.partition("?")
        if path == "/gen/app.js":
            self._answer(200, _script(int(urllib.parse.parse_qs(query).get("kb", ["1024"])[0])),
                         "text/javascript")
        else:
            super().do_GET()

    def do_POST(self):
        received = time.monotonic_ns()
        path, _, query = self.path.partition("?")
        client = urllib.parse.parse_qs(query).get("client", [""])[0]
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length)
        if path == "/loaded":
            self.server.bench.loaded_at(client, received)
            self._answer(204, b"")
        elif path == "/next":
            task = self.server.bench.exchange(client, json.loads(body or b"null"))
            self._answer(200, json.dumps(task).encode())
        else:
            self._answer(404, b"")

    def _answer(self, status, body, content_type="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass


class PageServer:
    """Serves bench/pages on 127.0.0.1 and passes tasks and results between runner and pages.

    A page POSTs /next with the result of its last task (or {"ready": true}) and gets its next
    task as the answer; the start-up page POSTs /loaded once its script has run.
    """

    def __init__(self, root):
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), _Handler)
        self.httpd.root = root
        self.httpd.daemon_threads = True
        self.httpd.bench = self
        self._lock = threading.Lock()
        self._loaded = {}
        self._loaded_event = threading.Condition(self._lock)
        self._tasks = {}
        self._results = {}
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    @property
    def origin(self):
        return f"http://127.0.0.1:{self.httpd.server_address[1]}"

    def _queues(self, client):
        with self._lock:
            if client not in self._tasks:
                self._tasks[client] = queue.Queue()
                self._results[client] = queue.Queue()
            return self._tasks[client], self._results[client]

    # Called on the server's threads.
    def loaded_at(self, client, when):
        with self._loaded_event:
            self._loaded[client] = when
            self._loaded_event.notify_all()

    def exchange(self, client, result):
        tasks, results = self._queues(client)
        results.put(result)
        return tasks.get()

    # Called by the runner.
    def loaded(self, client, timeout):
        """When the page of that client reported its script (monotonic nanoseconds)."""
        with self._loaded_event:
            if not self._loaded_event.wait_for(lambda: client in self._loaded, timeout):
                raise RuntimeError(f"{client}: the page never reported")
            return self._loaded.pop(client)

    def task(self, client, task, timeout):
        """Hands the page its next task (none: only waits for the page) and returns the result."""
        tasks, results = self._queues(client)
        if task is not None:
            tasks.put(task)
        if timeout == 0:
            return None
        try:
            return results.get(timeout=timeout)
        except queue.Empty:
            raise RuntimeError(f"{client}: no answer to {task} within {timeout} s") from None

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Program:
    """One program under measurement, with its own home, in the private display.

    Ours end on a line "quit" on standard input; one that does not read it (MiniBrowser) is
    terminated instead.
    """

    def __init__(self, argv, display, home, reads_stdin=True):
        os.makedirs(home, exist_ok=True)
        env = display.program_env(home)
        self.argv = argv
        self.display = display
        self.reads_stdin = reads_stdin
        self.stderr_path = os.path.join(home, "stderr.txt")
        self._stderr = open(self.stderr_path, "ab")
        self._lines = queue.Queue()
        self.started = time.monotonic_ns()
        self.process = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=self._stderr)
        self.pid = self.process.pid
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self._lines.put(line.decode(errors="replace").strip())
        self._lines.put(None)

    def load_finished(self, timeout):
        """The monotonic time (ns) the program wrote at its first finished load."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self._lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                line = None
            if line is None:
                self.quit()
                raise RuntimeError(f"{self.argv[0]} reported no finished load; stderr: "
                                   f"{self.stderr()}")
            if line.startswith("load-finished "):
                return int(line.split()[1])

    def stderr(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()[-2000:]

    def wait(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise RuntimeError(f"{self.argv[0]} did not end within {timeout} s") from None

    def window(self, timeout=30):
        """The id of the program's visible top-level window, once it has one (under Wayland the
        compositor's id of it)."""
        if is_wayland(self.display):
            return wait_until(lambda: next(iter(self.display.program_windows(self.pid)), None),
                              timeout, message=f"a window of {self.argv[0]}")

        def find():
            found = self.display.run("xdotool", "search", "--onlyvisible", "--pid",
                                     str(self.pid)).stdout.split()
            return found[0] if found else None
        return wait_until(find, timeout, message=f"a window of {self.argv[0]}")

    def quit(self):
        if self.process.poll() is None:
            try:
                if self.reads_stdin:
                    self.process.stdin.write(b"quit\n")
                    self.process.stdin.flush()
                else:
                    self.process.terminate()
            except (BrokenPipeError, OSError):
                pass
            try:
                self.process.wait(15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._stderr.close()


def _pixels(pixels):
    return "+".join(f"{x},{y},{colour:06x}" for x, y, colour in pixels)


def _probe(argv, display, who, timeout, listening=None):
    """Runs the benchmarks' keyboard (zarv-bench-keys) and returns its output lines; with
    `listening`, that runs once it listens for the page's reports, before it starts."""
    probe = subprocess.Popen(argv, env=display.env(), stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        if listening:
            listening(int(probe.stdout.readline().split()[1]))
            probe.stdin.write("go\n")
            probe.stdin.flush()
        output, errors = probe.communicate(timeout=timeout)
    finally:
        if probe.poll() is None:
            probe.kill()
            probe.wait()
    if probe.returncode:
        raise RuntimeError(f"{who}: the key sender failed: {errors.strip()}")
    return [line.split() for line in output.splitlines()]


def send_keys(keys_program, display, window, count, seed, who, listening=lambda port: None,
              shows=None):
    """Has the benchmarks' keyboard (zarv-bench-keys) type `count` letters into the window;
    `listening(port)` runs once it listens for the page's reports, before it types. With `shows`,
    pixels for each key (x, y, colour 0xRRGGBB: points of the window and their colours), a key's
    frame is the first damage after which the window shows its pixels. Returns, per key, (letter,
    sent ns, its frame's damage ns or -1), and the reports by body with their arrival ns. A key
    the X server did not deliver once, or a report that came twice, fails the run."""
    argv = [keys_program, window, str(count), str(seed)]
    if shows:
        argv += ["--shows", *map(_pixels, shows)]
    sent, reports, delivered = [], {}, ""
    for fields in _probe(argv, display, who, 30 + count * 6, listening):
        if fields[0] == "key":
            sent.append((fields[2], int(fields[3]), int(fields[4])))
        elif fields[0] == "report":
            if fields[1] in reports:
                raise RuntimeError(f"{who}: report {fields[1]} came twice")
            reports[fields[1]] = int(fields[2])
        elif fields[0] == "delivered":
            delivered = fields[1] if len(fields) > 1 else ""
    letters = "".join(letter for letter, _, _ in sent)
    if delivered != letters:
        raise RuntimeError(f"{who}: the X server delivered {delivered!r} for the keys {letters!r}")
    return sent, reports


def resize_window(keys_program, display, window, sizes, who):
    """Has the benchmarks' keyboard resize the window to each (width, height, pixels) of `sizes` in
    turn; returns, per size, (sent ns, the first damage after which the window shows the pixels,
    or -1)."""
    argv = [keys_program, window, "--resize",
            *(f"{width}x{height}:{_pixels(pixels)}" for width, height, pixels in sizes)]
    return [(int(fields[2]), int(fields[3]))
            for fields in _probe(argv, display, who, 30 + len(sizes) * 6)
            if fields[0] == "resize"]


def window_size(display, window):
    """A window's width and height, as xdotool gives them."""
    geometry = display.run("xdotool", "getwindowgeometry", "--shell", window).stdout
    values = dict(line.split("=") for line in geometry.split())
    return values["WIDTH"], values["HEIGHT"]


def memory_of(pid):
    """Rss, Pss and Uss (the private pages, which other processes' sharing leaves as they are) of
    one process in KiB (zero once it has gone)."""
    values = {"Rss": 0, "Pss": 0, "Private_Clean": 0, "Private_Dirty": 0}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                name, _, rest = line.partition(":")
                if name in values:
                    values[name] = int(rest.split()[0])
    except OSError:
        pass
    values["Uss"] = values.pop("Private_Clean") + values.pop("Private_Dirty")
    return values


def tree_of(pid):
    """The process and all its descendants (bubblewrap, the web and network processes)."""
    return [pid] + descendants(pid)


def kind_of(pid, root):
    """"ui" for the program itself, "web", "network" or "other" (bubblewrap) for the rest."""
    if pid == root:
        return "ui"
    try:
        with open(f"/proc/{pid}/comm") as f:
            name = f.read()
    except OSError:
        return "other"
    return "web" if name.startswith("WebKitWebProces") else (
        "network" if name.startswith("WebKitNetworkPr") else "other")


CLOCK_TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """utime + stime of a process, all its threads (zero once it has gone)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICK


def run_seconds(pid):
    """The time the scheduler has run each thread of a process, by thread id, to the nanosecond
    (utime and stime come in 10 ms ticks)."""
    threads = {}
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return threads
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                threads[int(task)] = int(f.read().split()[0]) / 1e9
        except OSError:
            pass
    return threads
