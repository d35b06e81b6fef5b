"""A private X server for the programs under test, with or without a window manager."""

import os
import subprocess
import time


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
        env = self.env()
        env.update({
            "HOME": home,
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            # Without a session bus the accessibility bridges complain; users keep them on.
            "GTK_A11Y": "none",
            "WEBKIT_A11Y_BUS_ADDRESS": "",
            # Settings that GTK saves (the file chooser's) stay in memory rather than reaching
            # dconf.
            "GSETTINGS_BACKEND": "memory",
            # Without a bus of its own a program gets an address where nothing listens, so that it
            # never finds a bus of the machine's (under $XDG_RUNTIME_DIR, say) and the programs
            # started side by side never activate each other.
            "DBUS_SESSION_BUS_ADDRESS": bus or "unix:path=" + os.path.join(home, "no-session-bus"),
        })
        return env

    def _wm_ready(self):
        result = subprocess.run(["wmctrl", "-m"], env=self.env(), capture_output=True, text=True)
        return result.returncode == 0 and "Openbox" in result.stdout

    def run(self, *args):
        return subprocess.run(list(args), env=self.env(), capture_output=True, text=True)

    def windows(self, title="ZARV Terminal"):
        """Ids of the visible windows whose title is exactly `title`."""
        result = self.run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$")
        return [int(line) for line in result.stdout.split()]

    def close(self):
        for process in (self.wm, self.xvfb):
            if process:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
