"""A private X server for the programs under test, with or without a window manager."""

import os
import subprocess
import time

from wayland_seat import key_codes

# Beside the program under test: presses keys by their key codes (xtest_keys.cpp).
XTEST_KEYS = os.path.join(os.path.dirname(os.environ.get("ZARV_TEST_SHELL", "")), "xtest-keys")


def wait_until(predicate, timeout=20.0, interval=0.05, message="condition"):
    """Polls until predicate() returns a true value and returns it."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout}s waiting for {message}")
        time.sleep(interval)


def stop(process, timeout=5):
    """Ends a display's server: asked first, then killed."""
    process.terminate()
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def private_env(env, home, bus=None):
    """A display's environment `env` for a program with its own home and XDG folders, and the
    session bus at the address `bus`, or none."""
    env = dict(env)
    env.update({
        "HOME": home,
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        # Without a session bus the accessibility bridges complain; users keep them on.
        "GTK_A11Y": "none",
        "WEBKIT_A11Y_BUS_ADDRESS": "",
        # Settings that GTK saves (the file chooser's) stay in memory rather than reaching dconf.
        "GSETTINGS_BACKEND": "memory",
    })
    if bus:
        env["DBUS_SESSION_BUS_ADDRESS"] = bus
    else:
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    return env


class Display:
    """A private Xvfb, optionally with openbox managing its windows."""

    def __init__(self, window_manager=True, size="1920x1200"):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{size}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = f":{number}"
        self.wm = None
        if window_manager:
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_until(lambda: self._wm_ready(), message="openbox")

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.name
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def program_env(self, home, bus=None):
        """The environment of a program on this display with its own home and XDG folders, and the
        session bus at the address `bus`, or none."""
        # Without a bus of its own a program gets an address where nothing listens, so that it
        # never finds a bus of the machine's (under $XDG_RUNTIME_DIR, say) and the programs
        # started side by side never activate each other.
        env = private_env(self.env(), home,
                          bus or "unix:path=" + os.path.join(home, "no-session-bus"))
        # GTK takes ibus's input method module under X11 wherever it is installed; without its
        # daemon, which no test but the input method's runs, ibus 1.5.27's module commits a dead
        # key's character twice. Keys go through GTK's own composing unless a test says otherwise.
        env["GTK_IM_MODULE"] = "gtk-im-context-simple"
        return env

    def without_session_noise(self, stderr):
        """A program's standard error less what the test session makes the engine print: nothing
        under X11."""
        return stderr

    def _wm_ready(self):
        result = subprocess.run(["wmctrl", "-m"], env=self.env(), capture_output=True, text=True)
        return result.returncode == 0 and "Openbox" in result.stdout

    def run(self, *args):
        return subprocess.run(list(args), env=self.env(), capture_output=True, text=True)

    def windows(self, title="ZARV Terminal"):
        """Ids of the visible windows whose title is exactly `title`."""
        result = self.run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$")
        return [int(line) for line in result.stdout.split()]

    def program_windows(self, pid):
        """Ids of the visible windows of the process `pid`, its menus and popovers included."""
        result = self.run("xdotool", "search", "--onlyvisible", "--pid", str(pid))
        return [int(line) for line in result.stdout.split()]

    def managed_windows(self):
        """Titles of the windows the window manager manages."""
        lines = self.run("wmctrl", "-l").stdout.splitlines()
        return [line.split(None, 3)[3] if len(line.split(None, 3)) == 4 else "" for line in lines]

    def app_id(self, window):
        """What docks and task bars match to the program's desktop entry: the instance name of the
        window's class."""
        wm_class = self.run("xprop", "-id", str(window), "WM_CLASS").stdout
        names = wm_class.partition("=")[2].split(",")
        return names[0].strip().strip('"') if names[0].strip() else None

    def geometry(self, window):
        """Where the window is on the screen, and its size: (x, y, width, height). (xdotool's
        position of a window that the window manager has framed is off by the frame.)"""
        shown = dict(line.strip().split(": ", 1) for line in
                     self.run("xwininfo", "-id", str(window)).stdout.splitlines() if ": " in line)
        return tuple(int(shown[name]) for name in ("Absolute upper-left X",
                                                   "Absolute upper-left Y", "Width", "Height"))

    def window_size(self, window):
        return self.geometry(window)[2:]

    def move(self, window, x, y):
        """Puts the window at a point of the screen."""
        self.run("xdotool", "windowmove", "--sync", str(window), str(x), str(y))

    def resize(self, window, width, height):
        self.run("xdotool", "windowsize", str(window), str(width), str(height))

    def close_window(self, window):
        """Asks the window to close, as its close button would."""
        self.run("wmctrl", "-i", "-c", hex(window))

    def activate(self, window):
        self.run("xdotool", "windowactivate", "--sync", str(window))

    def launch_environment(self):
        """What a desktop's launcher gives a program it starts, so that the window it brings up
        may take the focus: nothing is needed here, openbox gives it."""
        return {}

    def focused(self, window):
        """Whether the window is the one that has the keyboard focus."""
        return self.run("xdotool", "getactivewindow").stdout.strip() == str(window)

    def key(self, *combinations, delay=0.05):
        """Real key presses into the focused window, each in xdotool's notation."""
        self.run("xdotool", "key", "--clearmodifiers", "--delay", str(round(delay * 1000)),
                 *combinations)

    def type(self, text, delay=0.02):
        """Types text into the focused window, key by key."""
        self.run("xdotool", "type", "--delay", str(round(delay * 1000)), text)

    def set_layout(self, layout, variant="", group=0):
        """The keyboard's layouts as setxkbmap names them ("us,ru"), with group `group` (0 is the
        first layout) locked."""
        self.run("setxkbmap", "-layout", layout, "-variant", variant)
        self.run(XTEST_KEYS, "--group", str(group))

    def physical_key(self, *combinations):
        """Keys pressed by their place on the keyboard, named by the US layout's keys in
        xdotool's notation, whatever the layout (xdotool presses the key of a character)."""
        self.run(XTEST_KEYS, *("+".join(map(str, key_codes(c))) for c in combinations))

    def pointer_to(self, window, x, y):
        """Moves the pointer to a point of a window's content."""
        self.run("xdotool", "mousemove", "--window", str(window), str(x), str(y))

    def pointer_by(self, dx, dy):
        self.run("xdotool", "mousemove_relative", "--", str(dx), str(dy))

    def button(self, button, pressed):
        self.run("xdotool", "mousedown" if pressed else "mouseup", str(button))

    def click(self, button=1):
        self.run("xdotool", "click", str(button))

    def clipboard(self):
        result = self.run("xclip", "-o", "-selection", "clipboard")
        return result.stdout if result.returncode == 0 else None

    def set_clipboard(self, text):
        # xclip stays behind to serve the selection until the display goes away.
        subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text.encode(),
                       env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True)

    def primary(self):
        result = self.run("xclip", "-o", "-selection", "primary")
        return result.stdout if result.returncode == 0 else None

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env(), check=True,
                       capture_output=True)

    def close(self):
        for process in (self.wm, self.xvfb):
            if process:
                stop(process)
