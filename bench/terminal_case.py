"""The terminal case: what a person feels of the shell on the page it exists for, against what they
would pick instead, the same page in Chromium's app window.

The page is the real terminal page (demo/page: xterm.js, its DOM renderer for every program, the
cursor still) over a WebSocket to bash in a pty (demo/terminal_server.py, which stamps each event on
CLOCK_MONOTONIC). Programs: the shell, the bare engine (the baseline), MiniBrowser and Chromium's
app window (Debian's chromium, run as an unprivileged user with its own sandbox and profile), in
turn, each window given the shell's size. Per program and run:

- a cold launch (a new home: no HTTP, JavaScript, GPU or shader caches) and a warm one (a second
  launch on that home): launch to the page's report that its first output is drawn;
- the tree's PSS once the page has settled after load, and after the output;
- in the warm launch, keys typed at bash's prompt through XTest: the key to the first frame
  after it that shows its echo (through the page, the WebSocket, the pty and back), the window's
  first damage after which xterm.js's cursor stands in the next cell;
- in the warm launch, the time to draw 20 MB of coloured output: from the Return that starts
  `cat` (at the pty) to the page's report that it has drawn the mark printed after the file;
- then resizes of the window, grown and shrunk in turn: from the request to the first frame that
  shows the page at its new size, with the cursor in the last row of the refitted terminal;
- then the same with the WebGL renderer, where the program's engine has WebGL 2 (Chromium under
  Xvfb has none, and falls back to the DOM renderer: its rows say so).

Under Wayland (bench/run --display wayland) the programs are clients of a headless sway, and a
frame counts once the compositor presents it (bench/wayland_keys.py); the output is typed through
the same virtual keyboard.
"""

import os
import pwd
import random
import shutil
import subprocess
import sys
import time

# The benchmarks' harness puts the end-to-end tests' folder on the path, for the page's server.
from harness import (Program, is_wayland, memory_of, resize_window, send_keys, tree_of,
                     wait_until, window_size)
from terminal_page import BASH, BASH_ENV, TerminalServer  # noqa: E402
from wayland import COMPOSITOR_USER  # noqa: E402
import wayland_keys  # noqa: E402

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkitgtk-6.0/MiniBrowser"
CHROMIUM_USER = "zarv-bench"
MB = 1024 * 1024
# xterm.js's cursor on the page (demo/page/terminal.js), a steady block with blink=0 while the
# terminal has the focus, the column where bash's prompt leaves it, and the background of the
# page's Paste button (demo/page/terminal.css).
CURSOR = 0x4ce08a
PROMPT_END = len(BASH_ENV["PS1"])
PASTE_BUTTON = 0x262e3b
# Each resize grows or shrinks the window by so many rows and pixels of width.
RESIZE_ROWS, RESIZE_WIDTH = 8, 160
RESIZES = 4


def chromium():
    return shutil.which("chromium")


def install_chromium():
    """Debian's Chromium, its setuid sandbox (which a root entered by chroot needs: user
    namespaces cannot be made there) and the unprivileged user it runs as when the bench is run as
    root. Chromium refuses to run as root without turning its sandbox off, which no person does."""
    packages = [name for name in ("chromium", "chromium-sandbox")
                if subprocess.run(["dpkg-query", "-W", "-f=${Status}", name],
                                  capture_output=True, text=True).stdout != "install ok installed"]
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    if packages:
        print(f"bench: installing {' '.join(packages)}", file=sys.stderr)
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        subprocess.run([*sudo, "apt-get", "update", "-qq"], check=True, env=env,
                       stdout=subprocess.DEVNULL)
        subprocess.run([*sudo, "apt-get", "install", "-y", "-qq", *packages], check=True, env=env,
                       stdout=subprocess.DEVNULL)
    if os.geteuid() == 0:
        try:
            pwd.getpwnam(CHROMIUM_USER)
        except KeyError:
            subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                            "--shell", "/usr/sbin/nologin", CHROMIUM_USER], check=True)


def output_file(path, size):
    """About `size` bytes of lines of words in 16 colours, bold and plain, as a build log or a
    coloured `ls` prints them."""
    words = ["build", "src/app/shell.cpp", "ok", "warning:", "linking", "0x7f3a", "[100%]",
             "test", "passed", "zarv", "terminal", "0.003s", "--", "WebKit", "::", "error"]
    rng = random.Random(7)
    with open(path, "w") as f:
        written = 0
        while written < size:
            parts = []
            for _ in range(rng.randint(4, 14)):
                colour = rng.choice(["", f"\x1b[{rng.randint(30, 37)}m",
                                     f"\x1b[1;{rng.randint(90, 97)}m"])
                parts.append(colour + rng.choice(words) + ("\x1b[0m" if colour else ""))
            line = " ".join(parts) + "\n"
            f.write(line)
            written += len(line)


class Launch:
    """One program on the terminal page, with the home it runs in."""

    def __init__(self, name, bins, display, url, home, size):
        self.name = name
        os.makedirs(home, exist_ok=True)
        if name == "chromium":
            argv, reads_stdin = self._chromium(url, home, size, is_wayland(display)), False
        elif name in ("shell", "against"):
            argv, reads_stdin = [bins[name], "--frontend", url], True
        elif name == "always":
            argv, reads_stdin = [bins["shell"], "--frontend", url, "--gl-compositing"], True
        elif name == "baseline":
            argv, reads_stdin = [bins["baseline"], url], True
        else:
            argv, reads_stdin = [MINIBROWSER, url], False
        self.program = Program(argv, display, home, reads_stdin)

    @staticmethod
    def _chromium(url, home, size, wayland):
        argv = [chromium(), f"--app={url}", f"--user-data-dir={os.path.join(home, 'profile')}",
                "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--password-store=basic"]
        if wayland:
            argv.append("--ozone-platform=wayland")
        if size:
            argv.append(f"--window-size={size[0]},{size[1]}")
        if os.geteuid() != 0:
            return argv
        # Under Wayland Chromium runs as the compositor's user, as a browser on a desktop runs as
        # the user of its session: the compositor's socket is in that user's private runtime
        # folder, which no other user reaches.
        user = pwd.getpwnam(COMPOSITOR_USER if wayland else CHROMIUM_USER)
        subprocess.run(["chown", "-R", f"{user.pw_uid}:{user.pw_gid}", home], check=True)
        return ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups",
                "--", *argv]

    def window(self):
        return self.program.window()

    def tree_pss(self):
        return sum(memory_of(pid)["Pss"] for pid in tree_of(self.program.pid)) / 1024

    def quit(self):
        self.program.quit()


def programs(bins, gl_compositing):
    names = ["shell", "baseline"]
    if gl_compositing:
        names.insert(1, "always")
    if "against" in bins:
        names.insert(1, "against")
    if os.path.exists(MINIBROWSER):
        names.append("minibrowser")
    if chromium():
        names.append("chromium")
    return names


def fit(display, window, size):
    """Gives the window the shell's size (drawing costs by the pixel), or reads it off the shell's."""
    if is_wayland(display):
        # Every window floats, at the size it asks for until it is given one.
        if size is None:
            return display.window_size(window)
        display.resize(window, *size)
        wait_until(lambda: tuple(display.window_size(window)) == tuple(size), 10,
                   message=f"the window to take the size {size}")
        return size
    if size is None:
        return window_size(display, window)
    display.run("xdotool", "windowsize", "--sync", window, *size)
    return size


class Cells:
    """Where the terminal's cells and the page's Paste button are in the window, from the page's
    `ready` report (the boxes of the screen and the button, the screen's columns and rows) and the
    window's size then: the page fills the window below what the program puts above it (a menu
    bar, a toolbar), whose height is the window's less the page's."""

    def __init__(self, ready, window_size):
        window_width, window_height = window_size
        page_top = window_height - ready["height"]
        left, top, width, height = ready["screen"]
        self.left, self.top = left, page_top + top
        self.width, self.height = width / ready["cols"], height / ready["rows"]
        # The button keeps its distance to the window's right edge.
        x, y, _, button_height = ready["paste"]
        self._paste = (x - window_width, int(page_top + y + button_height / 2))

    def cursor(self, column, row):
        """The pixels that show the cursor in a cell: its centre."""
        return [(int(self.left + (column + 0.5) * self.width),
                 int(self.top + (row + 0.5) * self.height), CURSOR)]

    def paste(self, window_width):
        """The pixels that show the Paste button in a window that wide: inside its left edge."""
        return [(int(window_width + self._paste[0]) + 4, self._paste[1], PASTE_BUTTON)]

    def rows(self, window_height):
        """The rows xterm.js's fit addon gives the terminal in a window that high: whole cells below
        the screen's top."""
        return int((window_height - self.top) // self.height)

    def window_height(self, rows):
        """A window height with that many rows and half a cell to spare, so that no rounding
        changes them."""
        return round(self.top + (rows + 0.5) * self.height)


def type_keys(bins, display, window, cells, count, seed, terminal):
    """Letters typed at the prompt: for each, the time (ms) from the key to the first frame after
    it in which the cursor stands in the cell after the letter, which shows the echo. That frame
    counts even when it comes with a later key's: where the page is drawn an update late, a key's
    echo shows only with the next key's frame, so one more key goes than is counted."""
    shows = [cells.cursor(PROMPT_END + 1 + index, 0) for index in range(count + 1)]
    if not is_wayland(display):
        sent, _ = send_keys(bins["keys"], display, window, count + 1, seed, "the terminal page",
                            shows=shows)
    else:
        sent = wayland_keys.send_keys(display, window, count + 1, seed, shows)
    # Under Wayland nothing says what the compositor delivered, as XInput 2 does under X: each
    # letter must reach the pty once.
    letters = "".join(letter for letter, _, _ in sent).encode()
    received = b""
    while len(received) < len(letters):
        received += bytes.fromhex(terminal.next("input", timeout=5, message="the letters")["bytes"])
    if received != letters:
        raise RuntimeError(f"the pty received {received!r} for the keys {letters!r}")
    for index, (_, _, frame) in enumerate(sent[:count]):
        if frame < 0:
            raise RuntimeError(f"no frame showed the echo of key {index}")
    return [(frame - at) / 1e6 for _, at, frame in sent[:count]]


def redraw_resizes(bins, display, window, cells, size, terminal):
    """Resizes of the window, grown and shrunk in turn: for each, "grown" or "shrunk" and the
    time (ms) from the request to the first frame that shows the page at the new size: the cursor
    in the last row of the terminal refitted to it, where it stands once its lines fill the screen
    (xterm.js keeps the cursor's line at the bottom when rows come or go), and the Paste button at
    the new right edge. A frame of the old size shows the cursor rows away, or none, where it is
    drawn from the top; drawn from the bottom (as GL does an old frame in a window just resized)
    it shows the button away from the edge, or none."""
    width, height = map(int, size)
    rows = cells.rows(height)
    sizes, refitted = [], []
    for index in range(RESIZES):
        grow = 1 if index % 2 == 0 else -1
        refitted.append(rows + grow * RESIZE_ROWS)
        new_width = width + grow * RESIZE_WIDTH
        sizes.append((new_width, cells.window_height(refitted[-1]),
                      cells.cursor(PROMPT_END, refitted[-1] - 1) + cells.paste(new_width)))
    if is_wayland(display):
        frames = wayland_keys.resize(display, window, sizes)
    else:
        frames = resize_window(bins["keys"], display, window, sizes, "the terminal page")
    for (width, height, _), refit, (sent, frame) in zip(sizes, refitted, frames):
        if frame < 0:
            raise RuntimeError(f"no frame showed the page at {width}x{height}")
        # The page refitted the terminal as reckoned.
        terminal.next("page:resize", lambda e: e["rows"] == refit, 5,
                      f"the page's {refit} rows at {width}x{height}")
    return [("grown" if index % 2 == 0 else "shrunk", (frame - sent) / 1e6)
            for index, (sent, frame) in enumerate(frames)]


def draw_output(display, window, terminal, path):
    """Seconds from the Return that starts printing the file to the page's report that it has
    drawn all of it."""
    command = f"cat {path}; printf '\\033]7777;output\\007'"
    if is_wayland(display):
        display.activate(window)
        display.key("ctrl+u")
        display.type(command, delay=0.005)
        display.key("Return")
    else:
        display.run("xdotool", "windowactivate", "--sync", window)
        display.run("xdotool", "key", "ctrl+u")
        display.run("xdotool", "type", "--delay", "5", command)
        display.run("xdotool", "key", "Return")
    start = terminal.next("input", lambda e: e["bytes"] == "0d", 30, "the Return at the pty")
    end = terminal.next("page:mark", lambda e: e["name"] == "output", 300, "the output drawn")
    return (end["at"] - start["at"]) / 1e9


def terminal_case(plan, bins, display, scratch, results, gl_compositing=False):
    install_chromium()
    path = os.path.join(scratch, "output.txt")
    output_file(path, plan.terminal_output_mb * MB)
    # Chromium's user must reach its home in the scratch folder.
    os.chmod(scratch, 0o755)
    os.makedirs(os.path.join(scratch, "terminal"), mode=0o755)
    names = programs(bins, gl_compositing)
    size = None
    terminal = TerminalServer(*BASH, env=BASH_ENV)
    try:
        for renderer in ("dom", "webgl"):
            url = f"{terminal.url}&report=marks&blink=0&renderer={renderer}"
            for run in range(plan.terminal_runs):
                for name in names:
                    home = os.path.join(scratch, "terminal", f"{name}-{renderer}-{run}")
                    for launch_kind in ("cold", "warm"):
                        if renderer == "webgl" and launch_kind == "cold":
                            continue  # the WebGL rows are warm launches only
                        size = measure_launch(plan, bins, display, terminal, url, name, home,
                                              size, renderer, launch_kind, run, path, results)
    finally:
        terminal.close()


def measure_launch(plan, bins, display, terminal, url, name, home, size, renderer, launch_kind,
                   run, path, results):
    """One launch of a program on the page and what it is measured for; the window size it was
    given (the shell's, read off its window)."""
    tag = f"terminal.{renderer}"
    launch = Launch(name, bins, display, url, home, size)
    try:
        ready = terminal.next("page:ready", timeout=60, message=f"{name}'s page")
        first = terminal.next("page:first-output", timeout=60, message=f"{name}'s first output")
        terminal.next("page:connected", timeout=60)
        if renderer == "webgl" and ready["renderer"] != "webgl":
            results.add(f"{tag}.fallback", name, 1)
            return size
        results.add(f"{tag}.first_output.{launch_kind}", name,
                    (first["at"] - launch.program.started) / 1e9)
        window = launch.window()
        cells = Cells(ready, display.window_size(window))
        size = fit(display, window, size)
        time.sleep(plan.settle)
        results.add(f"{tag}.pss_load.{launch_kind}", name, launch.tree_pss())
        if launch_kind == "cold":
            return size
        for latency in type_keys(bins, display, window, cells, plan.terminal_keys, run, terminal):
            results.add(f"{tag}.key_echo", name, latency)
        results.add(f"{tag}.output", name, draw_output(display, window, terminal, path))
        time.sleep(plan.settle)
        results.add(f"{tag}.pss_output", name, launch.tree_pss())
        # The output leaves the prompt in the last row, below lines enough to fill any size.
        for kind, latency in redraw_resizes(bins, display, window, cells, size, terminal):
            results.add(f"{tag}.resize.{kind}", name, latency)
        return size
    finally:
        launch.quit()
        terminal.next("exit", timeout=30, message=f"the shell of {name}'s page to end")


NAMES = {"shell": "shell", "against": "the shell at {revision}",
         "always": "the shell with GL compositing", "baseline": "baseline",
         "minibrowser": "MiniBrowser", "chromium": "Chromium app window"}


def rows(plan):
    """key, label, unit, target (against Chromium's, or the baseline's)."""
    mb = plan.terminal_output_mb
    # Under Wayland the echo counts once the compositor presents it, under X once it is drawn.
    echo = "presented" if plan.display == "wayland" else "drawn"
    found = []
    for renderer in ("dom", "webgl"):
        tag = f"terminal.{renderer}"
        found += [
            (f"{tag}.first_output.cold", f"launch to first output drawn, cold, {renderer}", "s",
             "<= 1.2 of Chromium, <= 0.9 of the baseline" if renderer == "dom" else ""),
            (f"{tag}.first_output.warm", f"launch to first output drawn, warm, {renderer}", "s",
             "<= 1.0 of Chromium" if renderer == "dom" else ""),
            (f"{tag}.key_echo", f"key to echo {echo}, median, {renderer}", "ms",
             "<= 1.0 of Chromium" if renderer == "dom" else ""),
            (f"{tag}.key_echo@p99", f"key to echo {echo}, p99, {renderer}", "ms", ""),
            (f"{tag}.output", f"{mb} MB of coloured output drawn, {renderer}", "s",
             "no slower than before"),
            (f"{tag}.resize.grown", f"resize to the page {echo} at the new size, grown, {renderer}",
             "ms", ""),
            (f"{tag}.resize.shrunk",
             f"resize to the page {echo} at the new size, shrunk, {renderer}", "ms", ""),
            (f"{tag}.pss_load.cold", f"process tree PSS after load, cold, {renderer}", "MB",
             "<= Chromium" if renderer == "dom" else ""),
            (f"{tag}.pss_load.warm", f"process tree PSS after load, warm, {renderer}", "MB",
             "<= Chromium" if renderer == "dom" else ""),
            (f"{tag}.pss_output", f"process tree PSS after the output, {renderer}", "MB", ""),
        ]
    return found


def table(results, plan, fmt):
    """The terminal case's own table: every program, and the shell against Chromium and the
    baseline."""
    names = [name for name in NAMES
             if any(name in values for key, values in results.values.items()
                    if key.startswith("terminal."))]
    others = ["chromium", "baseline"] + [name for name in ("against", "always") if name in names]
    titles = [NAMES[n].format(revision=results.against) for n in names]
    lines = ["| case | " + " | ".join(titles) + " | shell/Chromium | shell/baseline | " +
             ("shell/before | " if "against" in names else "") +
             ("shell/GL compositing | " if "always" in names else "") + "target |",
             "|---|" + "---:|" * (len(names) + len(others)) + "---|"]
    for key, label, unit, target in rows(plan):
        if key.partition("@")[0] not in results.values:
            continue
        values = {name: results.med(key, name) for name in names}
        shell = values.get("shell", float("nan"))
        ratios = []
        for other in others:
            value = values.get(other, float("nan"))
            ratios.append(f"{shell / value:.2f}" if value == value and value else "-")
        count = results.count(key, "shell")
        lines.append(f"| {label} ({unit}, n={count}) | " +
                     " | ".join(fmt(values[n], unit) for n in names) +
                     f" | {' | '.join(ratios)} | {target} |")
    fallback = [NAMES[n] for n in names if results.count("terminal.webgl.fallback", n)]
    if fallback:
        lines.append(f"\nNo WebGL 2, so no WebGL rows (xterm.js draws with the DOM there): "
                     f"{', '.join(fallback)}.")
    return "\n".join(lines)
