"""The Debian package: built by tools/package, unpacked into a clean root, run from there.

The shipped program takes no arguments and has its frontend compiled in, so the package under test
is built for the origin of this test's own page server (ZARV_PACKAGE_BUILD_DIR names the build
directory; reruns rebuild only what the origin changes)."""

import configparser
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import HERE, Display, PageServer, Shell, guard_machine, wait_until

SOURCE = os.path.dirname(os.path.dirname(HERE))
BUILD = os.environ.get("ZARV_PACKAGE_BUILD_DIR", "")
APP_ID = "io.halvex.terminal"
ICON_SIZES = (16, 32, 48, 64, 128, 256, 512)
# The runtime libraries whose package names carry their versions, on each release.
VERSIONED_LIBRARIES = {
    "12": ("libboost-json1.81.0", "libboost-url1.81.0", "libicu72"),
    "13": ("libboost-json1.83.0", "libboost-url1.83.0", "libicu76"),
}
# tools/release-root marks the roots it makes, where installing a package changes nothing else.
RELEASE_ROOT_MARKER = "/etc/zarv-terminal-release-root"


def debian_release():
    with open("/etc/os-release", encoding="utf-8") as f:
        fields = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    return fields.get("VERSION_ID", "").strip('"')


def run(*args):
    result = subprocess.run(list(args), capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(args)} failed ({result.returncode}):\n{result.stderr}")
    return result.stdout


def window_icons(display, window):
    """The images of a window's _NET_WM_ICON, by size, as lists of ARGB cardinals."""
    result = display.run("xprop", "-id", str(window), "-notype", "-f", "_NET_WM_ICON", "32c",
                         "_NET_WM_ICON")
    if "=" not in result.stdout:
        return {}
    values = [int(v) for v in result.stdout.split("=", 1)[1].replace(",", " ").split()]
    icons = {}
    while len(values) >= 2:
        width, height = values[0], values[1]
        icons[(width, height)] = values[2:2 + width * height]
        values = values[2 + width * height:]
    return icons


def png_argb(path):
    """A PNG's pixels as ARGB cardinals, as a window icon carries them."""
    rgba = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], capture_output=True,
                          check=True).stdout
    return [(rgba[i + 3] << 24) | (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]
            for i in range(0, len(rgba), 4)]


@unittest.skipUnless(BUILD, "ZARV_PACKAGE_BUILD_DIR is not set")
class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = PageServer()
        cls.addClassCleanup(cls.server.close)
        package = run(os.path.join(SOURCE, "tools", "package"), "--build-dir", BUILD,
                      "--frontend", cls.server.origin + "/").strip()
        cls.package = package
        cls.root = tempfile.mkdtemp(prefix="zarv-root-")
        cls.addClassCleanup(shutil.rmtree, cls.root, ignore_errors=True)
        run("dpkg-deb", "--extract", package, cls.root)
        cls.usr = os.path.join(cls.root, "usr")

    def setUp(self):
        guard_machine(self)

    def installed(self, *path):
        return os.path.join(self.usr, *path)

    def test_the_package_is_named_and_versioned_and_depends_on_the_runtime_libraries(self):
        fields = run("dpkg-deb", "--field", self.package, "Package", "Version", "Architecture")
        architecture = run("dpkg", "--print-architecture").strip()
        self.assertEqual(fields.split("\n")[:3], ["Package: zarv-terminal", "Version: 0.0.1",
                                                   f"Architecture: {architecture}"])
        self.assertEqual(os.path.basename(self.package), f"zarv-terminal_0.0.1_{architecture}.deb")
        depends = run("dpkg-deb", "--field", self.package, "Depends")
        libraries = {entry.split()[0] for entry in depends.split(",")}
        for library in ("libgtk-4-1", "libwebkitgtk-6.0-4", "libjavascriptcoregtk-6.0-1",
                        "libbrotli1", *VERSIONED_LIBRARIES[debian_release()]):
            self.assertIn(library, libraries)

    def test_the_program_its_extension_and_the_desktop_files_are_installed_and_valid(self):
        self.assertTrue(os.access(self.installed("bin", "zarv-terminal"), os.X_OK))
        self.assertTrue(os.path.isfile(self.installed(
            "lib", "zarv-terminal", "web-process-extensions", "libzarv-web-process-extension.so")))
        for size in ICON_SIZES:
            icon = self.installed("share", "icons", "hicolor", f"{size}x{size}", "apps",
                                  f"{APP_ID}.png")
            self.assertEqual(run("identify", "-format", "%wx%h", icon), f"{size}x{size}")
        self.assertTrue(os.path.isfile(self.installed(
            "share", "icons", "hicolor", "scalable", "apps", f"{APP_ID}.svg")))

        entry = self.installed("share", "applications", f"{APP_ID}.desktop")
        run("desktop-file-validate", entry)
        metainfo = self.installed("share", "metainfo", f"{APP_ID}.metainfo.xml")
        run("appstreamcli", "validate", "--no-net", metainfo)
        desktop = configparser.ConfigParser(interpolation=None)
        desktop.optionxform = str
        desktop.read(entry)
        self.assertEqual(desktop["Desktop Entry"]["Exec"], "zarv-terminal")
        self.assertEqual(desktop["Desktop Entry"]["Icon"], APP_ID)

    def test_the_installed_program_shows_its_window_with_its_icon_and_exits_0_when_closed(self):
        display = Display()
        self.addCleanup(display.close)
        shell = Shell(display, None, command=[self.installed("bin", "zarv-terminal")])
        self.addCleanup(shell.close)

        load = self.server.report(where=lambda r: r.get("event") == "load")
        self.assertEqual((load["page"], load["width"], load["height"]), ("/", 1440, 900))
        window = wait_until(lambda: display.windows(), message="the main window")[0]

        # The window manager matches the window to the desktop entry by its class.
        wm_class = display.run("xprop", "-id", str(window), "WM_CLASS").stdout
        self.assertIn(f'"{APP_ID}"', wm_class)
        desktop = configparser.ConfigParser(interpolation=None)
        desktop.optionxform = str
        desktop.read(self.installed("share", "applications", f"{APP_ID}.desktop"))
        self.assertEqual(desktop["Desktop Entry"]["StartupWMClass"], APP_ID)

        # The icon named by the identifier was found in the installed theme and shown.
        icons = wait_until(lambda: window_icons(display, window), message="the window icon")
        self.assertIn((32, 32), icons)
        shown = icons[(32, 32)]
        drawn = png_argb(os.path.join(SOURCE, "resources", "icons", "32x32.png"))
        # Edge pixels pass through premultiplied alpha on the way, so only opaque ones keep
        # their exact colour.
        self.assertEqual([p >> 24 for p in shown], [p >> 24 for p in drawn])
        opaque = [i for i, p in enumerate(drawn) if p >> 24 == 0xff]
        self.assertEqual([shown[i] for i in opaque], [drawn[i] for i in opaque])

        display.run("wmctrl", "-i", "-c", hex(window))
        self.assertEqual(shell.wait(20), 0)
        self.assertEqual(shell.stderr, "")

    @unittest.skipUnless(os.path.exists(RELEASE_ROOT_MARKER),
                         "installing with apt changes this machine's own system; this test runs "
                         "in the roots that tools/release-root makes")
    def test_apt_installs_the_package_with_its_libraries_and_the_program_runs_from_the_path(self):
        environment = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        install = subprocess.run(["apt-get", "install", "-y", "-qq", self.package],
                                 capture_output=True, text=True, env=environment)
        self.assertEqual(install.returncode, 0, install.stdout + install.stderr)
        self.addCleanup(subprocess.run, ["apt-get", "remove", "-y", "-qq", "zarv-terminal"],
                        capture_output=True, env=environment)
        self.assertEqual(shutil.which("zarv-terminal"), "/usr/bin/zarv-terminal")

        display = Display()
        self.addCleanup(display.close)
        shell = Shell(display, None, command=["zarv-terminal"])
        self.addCleanup(shell.close)
        load = self.server.report(where=lambda r: r.get("event") == "load")
        self.assertEqual(load["page"], "/")
        window = wait_until(lambda: display.windows(), message="the main window")[0]
        display.run("wmctrl", "-i", "-c", hex(window))
        self.assertEqual(shell.wait(20), 0)
        self.assertEqual(shell.stderr, "")


if __name__ == "__main__":
    unittest.main()
