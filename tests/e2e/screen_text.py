"""The text in an area of the screen, read off a screenshot with OCR (Debian's tesseract-ocr), and
whether it shows given lines: what a person reads in a window, rather than what its page reports."""

import os
import re
import subprocess
import tempfile

# Characters that OCR takes for one another in a monospaced font (after lower case): each is
# read as the one it maps to.
_ALIKE = str.maketrans({"o": "0", "|": "l", "1": "l", "i": "l"})


def read_text(display, area, scale=2):
    """The lines of text in `area` (x, y, width, height) of the display's screen. Light text on a
    dark ground is turned dark on light and enlarged, which OCR reads best."""
    x, y, width, height = area
    with tempfile.TemporaryDirectory() as folder:
        shot = os.path.join(folder, "screen.png")
        display.screenshot(shot)
        prepared = subprocess.run(
            ["convert", shot, "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-colorspace",
             "Gray", "-negate", "-resize", f"{scale * 100}%", "png:-"],
            capture_output=True, check=True).stdout
    # One thread: the tests run side by side, and the images are small.
    result = subprocess.run(["tesseract", "-", "-", "--psm", "6"], input=prepared,
                            capture_output=True, check=True,
                            env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    return [line for line in result.stdout.decode(errors="replace").splitlines() if line.strip()]


def _comparable(text):
    return re.sub(r"\s+", "", text).lower().translate(_ALIKE)


def shows_lines(read, lines):
    """Whether the lines read show every non-blank one of `lines` in their order, each within a line
    of its own (a line read may have more around it: the cursor's block reads as a letter or two)."""
    remaining = [_comparable(line) for line in read]
    for line in lines:
        wanted = _comparable(line)
        if not wanted:
            continue
        while remaining and wanted not in remaining[0]:
            remaining.pop(0)
        if not remaining:
            return False
        remaining.pop(0)
    return True
