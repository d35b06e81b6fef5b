"""A private headless sway for the programs under test: the Wayland sibling of xserver.Display.

sway refuses to run as root, so a root test runs it as the unprivileged user that
tools/install-deps creates, in a runtime folder of that user's; the program under test, run as
root, reaches the compositor's socket there. Windows float at the size they ask for, as they would
under a stacking window manager, and carry no border; sway draws with its software renderer, so no
GPU is needed."""

import json
import os
import pwd
import re
import shutil
import subprocess
import tempfile

from wayland_seat import Seat, combination_for, keymap, xkb_symbols
from xserver import private_env, stop, wait_until

COMPOSITOR_USER = "zarv-wayland"
# A window that asks to be activated gets the focus, as a desktop gives it for a launch from its
# launcher (sway's own default only marks the window urgent).
CONFIG = """\
output HEADLESS-1 resolution {size} position 0 0
xwayland disable
default_border none
default_floating_border none
for_window [title=".*"] floating enable
for_window [app_id=".*"] floating enable
focus_on_window_activation focus
"""

# Under Wayland the engine's sandboxed web process reads the desktop's settings from the settings
# portal on the session bus, and says so when there is no bus, as in the tests that run without
# one (a desktop session has one, and every bus of these tests has a portal): a bare WebKitGTK
# program prints the same line here.
NO_BUS_WARNING = re.compile(
    r"\n?\(process:\d+\): Gdk-WARNING \*\*: [\d:.]+: Settings portal not found: [^\n]*\n")


# sway 1.7 (Debian 12's) cannot move a popup that is shown, so GTK says so once when it places a
# menu again, as when the page's context menu opens a second time; a compositor of a desktop does.
POPUP_WARNING = re.compile(r"\n?\(io\.halvex\.terminal:\d+\): Gdk-WARNING \*\*: [\d:.]+: "
                           r"Compositor doesn't support moving popups, relying on remapping\n")


def sway_version():
    """The version of the sway on this machine, as numbers: (1, 7) say."""
    shown = subprocess.run(["sway", "--version"], capture_output=True, text=True).stdout
    return tuple(int(n) for n in re.search(r"(\d+)\.(\d+)", shown).groups())


def _compositor_user():
    """The user sway runs as, and the command prefix that makes a program that user."""
    if os.geteuid() != 0:
        return pwd.getpwuid(os.geteuid()), []
    try:
        user = pwd.getpwnam(COMPOSITOR_USER)
    except KeyError:
        raise RuntimeError(f"no user {COMPOSITOR_USER} for the compositor: run tools/install-deps")
    return user, ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}",
                  "--clear-groups", "--"]


class Display:
    """A headless sway with one output, a virtual keyboard and a virtual pointer. It always
    manages its windows, so `window_manager` changes nothing."""

    def __init__(self, window_manager=True, size="1920x1200"):
        self.size = tuple(map(int, size.split("x")))
        user, become = _compositor_user()
        self.runtime_dir = tempfile.mkdtemp(prefix="zarv-wayland-")
        config = os.path.join(self.runtime_dir, "sway.conf")
        with open(config, "w") as f:
            f.write(CONFIG.format(size=size))
        os.chown(self.runtime_dir, user.pw_uid, user.pw_gid)
        os.chmod(self.runtime_dir, 0o700)
        self._log = open(os.path.join(self.runtime_dir, "sway.log"), "wb")
        self.sway = subprocess.Popen(
            [*become, "sway", "--config", config],
            env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.runtime_dir,
                 "XDG_RUNTIME_DIR": self.runtime_dir, "WLR_BACKENDS": "headless",
                 "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"},
            stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log)
        self.seat = None
        try:
            self.name = wait_until(self._socket_name, timeout=10, message="sway's socket")
            self.swaysock = wait_until(lambda: self._listed("sway-ipc."), timeout=10,
                                       message="sway's IPC socket")
            wait_until(lambda: self._outputs_ready(), timeout=10, message="sway's output")
            self.seat = Seat(os.path.join(self.runtime_dir, self.name))
        except BaseException:
            self.close()
            raise
        self._pointer = (0, 0)

    def _listed(self, prefix, suffix=""):
        if self.sway.poll() is not None:
            raise RuntimeError("sway ended at start:\n" + self._sway_log())
        for entry in sorted(os.listdir(self.runtime_dir)):
            if entry.startswith(prefix) and entry.endswith(suffix):
                return os.path.join(self.runtime_dir, entry)
        return None

    def _socket_name(self):
        """The compositor's socket by name, once it is there beside its lock file."""
        lock = self._listed("wayland-", ".lock")
        socket = lock and lock[:-len(".lock")]
        return os.path.basename(socket) if socket and os.path.exists(socket) else None

    def _outputs_ready(self):
        result = self.run("swaymsg", "-r", "-t", "get_outputs")
        return result.returncode == 0 and any(o.get("active") for o in json.loads(result.stdout))

    def _sway_log(self):
        with open(self._log.name, errors="replace") as f:
            return f.read()

    def env(self):
        """The environment of a client of this compositor: the socket by name, as the web
        process's sandbox only finds it inside XDG_RUNTIME_DIR."""
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.update({"WAYLAND_DISPLAY": self.name, "XDG_RUNTIME_DIR": self.runtime_dir,
                    "SWAYSOCK": self.swaysock, "GDK_BACKEND": "wayland"})
        return env

    def program_env(self, home, bus=None):
        """The environment of a program on this display with its own home and XDG folders, and the
        session bus at the address `bus`, or none."""
        # Without a bus of its own a program finds none: its runtime directory is the
        # compositor's private one.
        return private_env(self.env(), home, bus)

    def without_session_noise(self, stderr):
        """A program's standard error less what the test session's missing bus makes the engine
        print, and what the compositor's age makes GTK print."""
        return POPUP_WARNING.sub("", NO_BUS_WARNING.sub("", stderr))

    def run(self, *args):
        return subprocess.run(list(args), env=self.env(), capture_output=True, text=True)

    # ---- windows -------------------------------------------------------------------------------

    def _views(self):
        """The compositor's toplevel windows, in its tree's order."""
        result = self.run("swaymsg", "-r", "-t", "get_tree")
        if result.returncode != 0:
            return []
        found, nodes = [], [json.loads(result.stdout)]
        while nodes:
            node = nodes.pop(0)
            if node.get("type") in ("con", "floating_con") and node.get("shell"):
                found.append(node)
            nodes.extend(node.get("nodes", []) + node.get("floating_nodes", []))
        return found

    def _view(self, window):
        for view in self._views():
            if view["id"] == window:
                return view
        raise AssertionError(f"no window {window}")

    def windows(self, title="ZARV Terminal"):
        """Ids of the visible windows whose title is exactly `title`."""
        return [v["id"] for v in self._views() if v.get("visible") and v.get("name") == title]

    def program_windows(self, pid):
        """Ids of the visible windows of the process `pid`. Its menus and popovers are popups,
        which the compositor lists to no client (a screenshot shows them)."""
        return [v["id"] for v in self._views() if v.get("visible") and v.get("pid") == pid]

    def managed_windows(self):
        """Titles of the windows the compositor manages."""
        return [v.get("name") or "" for v in self._views()]

    def app_id(self, window):
        """What docks and task bars take to find the program's desktop entry and icon."""
        return self._view(window).get("app_id")

    def geometry(self, window):
        """Where the window's content is in the layout, and its size: (x, y, width, height)."""
        view = self._view(window)
        rect, inner = view["rect"], view["window_rect"]
        return (rect["x"] + inner["x"], rect["y"] + inner["y"], inner["width"], inner["height"])

    def window_size(self, window):
        return self.geometry(window)[2:]

    def _command(self, window, command):
        result = self.run("swaymsg", f"[con_id={window}]", command)
        if result.returncode != 0:
            raise AssertionError(f"swaymsg {command}: {result.stdout}{result.stderr}")

    def move(self, window, x, y):
        """Puts the window at a point of the compositor's layout."""
        self._command(window, f"move position {x} px {y} px")

    def resize(self, window, width, height):
        self._command(window, f"resize set width {width} px height {height} px")

    def close_window(self, window):
        """Asks the window to close, as its close button would."""
        self._command(window, "kill")

    def activate(self, window):
        self._command(window, "focus")
        wait_until(lambda: self.focused(window), message="the window's focus")

    def launch_environment(self):
        """What a desktop's launcher gives a program it starts, so that the window it brings up
        may take the focus: an activation token from the compositor. Getting it clicks the
        launcher, which leaves the pointer at the layout's top left corner."""
        token = self.seat.activation_token(*self.size)
        self._pointer = self.seat.LAUNCHER
        return {"DESKTOP_STARTUP_ID": token}

    def focused(self, window):
        """Whether the window is the one that has the keyboard focus."""
        return bool(self._view(window).get("focused"))

    # ---- input ---------------------------------------------------------------------------------

    def key(self, *combinations, delay=0.05):
        """Real key presses into the focused window, each in xdotool's notation."""
        for combination in combinations:
            self.seat.key(combination, delay)

    def type(self, text, delay=0.02):
        """Types text into the focused window, key by key."""
        self.key(*map(combination_for, text), delay=delay)

    def set_layout(self, layout, variant="", group=0):
        """The keyboard's layouts as setxkbmap names them ("us,ru"), with group `group` (0 is the
        first layout) locked."""
        self.seat.set_keymap(keymap(xkb_symbols(layout, variant)), group)

    def physical_key(self, *combinations):
        """Keys pressed by their place on the keyboard, named by the US layout's keys in
        xdotool's notation, whatever the layout: the virtual keyboard sends key codes."""
        self.key(*combinations)

    def pointer_to(self, window, x, y):
        """Moves the pointer to a point of a window's content."""
        left, top, _, _ = self.geometry(window)
        self._move(left + x, top + y)

    def pointer_by(self, dx, dy):
        self._move(self._pointer[0] + dx, self._pointer[1] + dy)

    def _move(self, x, y):
        self._pointer = (x, y)
        self.seat.move(x, y, *self.size)

    def button(self, button, pressed):
        self.seat.button(button, pressed)

    def click(self, button=1):
        self.seat.button(button, True)
        self.seat.button(button, False)

    # ---- clipboard and screen ------------------------------------------------------------------

    def clipboard(self):
        result = self.run("wl-paste", "--no-newline")
        return result.stdout if result.returncode == 0 else None

    def set_clipboard(self, text):
        # wl-copy stays behind to serve the selection until the compositor goes away.
        subprocess.run(["wl-copy"], input=text.encode(), env=self.env(),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)

    def primary(self):
        result = self.run("wl-paste", "--primary", "--no-newline")
        return result.stdout if result.returncode == 0 else None

    def screenshot(self, path):
        subprocess.run(["grim", path], env=self.env(), check=True, capture_output=True)

    def close(self):
        if self.seat:
            self.seat.close()
        stop(self.sway)
        self._log.close()
        shutil.rmtree(self.runtime_dir, ignore_errors=True)
