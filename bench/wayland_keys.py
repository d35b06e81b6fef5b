"""The benchmarks' keyboard under Wayland: the sibling of zarv-bench-keys (keys_main.cpp) for a
headless sway (tests/e2e/wayland.py). It types letters into one window through the display's
virtual keyboard (tests/e2e/wayland_seat.py, on that seat's own connection, so that the programs
keep the one keyboard they bound) and stamps on CLOCK_MONOTONIC

  - each key, just before its press goes to the compositor, and
  - the first frame the compositor presents after the key with damage in the window's rectangle,
    or, given pixels for each key (points of the window and their colours), the first after which
    the output shows them: the frame that shows the key's echo on the output.

It also resizes a window through sway's IPC and stamps the request and the first frame after
which the output shows that size's pixels.

The frames come from wlr-screencopy: one capture of the output is always outstanding with
copy_with_damage, which the compositor fills at its next output commit that brings damage; it
then sends the damage since this client's last copy and `ready`, with the commit's time. wlroots
takes that time with clock_gettime(CLOCK_MONOTONIC) in wlr_output_commit (0.15) or
wlr_output_commit_state (0.18); here every frame's time must come before its `ready` reached us,
and a key's frame after the key. The copy lands in a shared memory buffer, read at each `ready`.

Keys go as keys_main.cpp types them: a to z in turn, each after the window has had no damage for
30 ms and then a random pause of up to 30 ms (so keys fall at every phase of the frame clock),
released after its frame, 250 ms after its press at the latest; as there, a key's frame may come
after the next key's, and counts for it then.
"""

import json
import mmap
import os
import random
import select
import socket
import struct
import time

from wayland_seat import key_code

MS = 1_000_000
# The window counts as quiet once it had no damage for this long, then a random pause of up to
# PAUSE; a key is released RELEASE_BY after its press at the latest, well within the seat's
# auto-repeat delay (600 ms), even when its frame is late.
QUIET = 30 * MS
PAUSE = 30 * MS
RELEASE_BY = 250 * MS
FRAME_TIMEOUT = 5000 * MS

# How far each channel of a pixel may be from the awaited colour.
TOLERANCE = 6

# zwlr_screencopy_frame_v1's events.
BUFFER, FLAGS, READY, FAILED, DAMAGE = range(5)
Y_INVERT = 1
# wl_shm's formats whose pixels are B, G, R and alpha or nothing, byte by byte.
ARGB8888, XRGB8888 = 0, 1


def _ignore(opcode, body):
    pass


def _intersects(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


class Frames:
    """The frames the compositor presents on its one output, as (time ns, damage rectangles),
    handed to `presented` as they come, with `colour` to read the frame's pixels. Speaks on the
    seat's connection with the seat's own wire helpers; `wait` reads its events."""

    def __init__(self, seat, presented):
        self._seat = seat
        self._presented = presented
        self._output = seat._bind("wl_output", 3)
        self._shm = seat._bind("wl_shm", 1)
        self._manager = seat._bind("zwlr_screencopy_manager_v1", 2)
        seat._handlers[self._output] = seat._handlers[self._shm] = _ignore
        self._shape = None  # the output's buffer: format, width, height, stride
        self._pool = self._buffer = self._pixels = None
        self._copied = False
        self._inverted = False
        self._frame = None
        self._damage = []
        self._closed = False
        self._capture()

    def _capture(self):
        """Asks for the next frame; once the buffer's shape is known the copy goes with it, so
        that no commit falls between one frame's `ready` and the next frame's request. The
        compositor copies that frame at its next commit, a refresh later, long after the last
        frame's pixels were read."""
        self._frame = self._seat._new_id()
        self._damage = []
        self._seat._handlers[self._frame] = self._on_frame
        self._seat._send(self._manager, 0, struct.pack("=IiI", self._frame, 0, self._output))
        if self._buffer is not None:
            self._seat._send(self._frame, 2, struct.pack("=I", self._buffer))  # copy_with_damage

    def _make_buffer(self, shape):
        format_, width, height, stride = shape
        if format_ not in (ARGB8888, XRGB8888):
            raise RuntimeError(f"the output's frames come in the wl_shm format {format_:#x}")
        pixels = os.memfd_create("screencopy")
        os.ftruncate(pixels, stride * height)
        self._pixels = mmap.mmap(pixels, stride * height, prot=mmap.PROT_READ)
        self._pool, self._buffer = self._seat._new_id(), self._seat._new_id()
        self._seat._send(self._shm, 0, struct.pack("=II", self._pool, stride * height),
                         fds=[pixels])  # create_pool
        os.close(pixels)
        self._seat._send(self._pool, 0, struct.pack("=IiiiiI", self._buffer, 0, width, height,
                                                    stride, format_))  # create_buffer
        self._seat._handlers[self._buffer] = _ignore

    def _on_frame(self, opcode, body):
        if self._closed:
            return
        if opcode == BUFFER:
            shape = struct.unpack_from("=IIII", body)
            if self._shape is None:
                self._shape = shape
                self._make_buffer(shape)
                self._seat._send(self._frame, 2, struct.pack("=I", self._buffer))
            elif shape != self._shape:
                raise RuntimeError(f"the output's frames changed shape: {self._shape} to {shape}")
        elif opcode == FLAGS:
            self._inverted = bool(struct.unpack_from("=I", body)[0] & Y_INVERT)
        elif opcode == DAMAGE:
            self._damage.append(struct.unpack_from("=IIII", body))
        elif opcode == FAILED:
            raise RuntimeError("the compositor failed to copy a frame of its output")
        elif opcode == READY:
            arrived = time.monotonic_ns()
            high, low, nanoseconds = struct.unpack_from("=III", body)
            at = ((high << 32) | low) * 1_000_000_000 + nanoseconds
            if at > arrived:
                raise RuntimeError(f"the compositor's frame is stamped {(at - arrived) / 1e6:.3f} "
                                   "ms after its arrival here: not on CLOCK_MONOTONIC")
            damage = self._damage
            self._copied = True
            self._seat._send(self._frame, 1, b"")  # destroy
            del self._seat._handlers[self._frame]
            self._capture()
            self._presented(at, damage)

    def colour(self, x, y):
        """The last frame's colour at (x, y) of the output, as 0xRRGGBB (None before the first
        frame)."""
        if not self._copied:
            return None
        _, width, height, stride = self._shape
        if not (0 <= x < width and 0 <= y < height):
            return None
        offset = (height - 1 - y if self._inverted else y) * stride + 4 * x
        blue, green, red = self._pixels[offset:offset + 3]
        return red << 16 | green << 8 | blue

    def wait(self, seconds):
        """Handles what the compositor sent within `seconds`."""
        readable, _, _ = select.select([self._seat._socket], [], [], max(0.0, seconds))
        if readable:
            self._seat._read_events()

    def close(self):
        self._closed = True
        seat = self._seat
        seat._send(self._frame, 1, b"")  # destroy: the copy still outstanding is dropped
        if self._buffer is not None:
            seat._send(self._buffer, 0, b"")  # destroy
            seat._send(self._pool, 1, b"")  # destroy
            self._pixels.close()
        seat._send(self._manager, 2, b"")  # destroy
        seat._send(self._output, 0, b"")  # release
        seat.sync()
        for target in (self._frame, self._buffer, self._output):
            seat._handlers.pop(target, None)


def _near(colour, wanted):
    return colour is not None and all(
        abs((colour >> shift & 0xFF) - (wanted >> shift & 0xFF)) <= TOLERANCE
        for shift in (0, 8, 16))


class Keyboard:
    """Types into a window whose content is at `rect` (x, y, width, height) of the output, and
    watches the frames that damage it. A key or resize's frame is the first one presented after it
    (with pixels, the first after which the output shows them), even when it comes after a later
    one's: a page drawn an update late shows a key's echo only with the next key's frame."""

    def __init__(self, seat, rect):
        self._seat = seat
        self._rect = rect
        self._last_damage = time.monotonic_ns()
        self._awaited = []  # per key or resize: [sent ns, pixels of the output, frame ns or -1]
        self._frames = Frames(seat, self._presented)

    def _presented(self, at, damage):
        if not any(_intersects(area, self._rect) for area in damage):
            return
        self._last_damage = max(self._last_damage, at)
        for awaited in self._awaited:
            sent, pixels, frame = awaited
            if frame < 0 and at >= sent and all(_near(self._frames.colour(x, y), colour)
                                                for x, y, colour in pixels):
                awaited[2] = at

    def pump(self, deadline, until=None):
        """Handles the compositor's events until `deadline` (ns), or until the frame of the
        awaited request `until` came."""
        while (left := deadline - time.monotonic_ns()) > 0:
            if until is not None and until[2] >= 0:
                return
            self._frames.wait(left / 1e9)

    def settle(self, rng):
        """Waits until the window has had no damage for QUIET and then for a random pause, and
        starts over when damage comes in the pause."""
        while True:
            while time.monotonic_ns() - self._last_damage < QUIET:
                self.pump(self._last_damage + QUIET)
            damaged = self._last_damage
            self.pump(time.monotonic_ns() + rng.randint(0, PAUSE))
            if self._last_damage == damaged:
                return

    def _await(self, pixels):
        """Stamps a request whose frame is awaited, just before it goes."""
        left, top = self._rect[:2]
        awaited = [time.monotonic_ns(), [(left + x, top + y, colour) for x, y, colour in pixels],
                   -1]
        self._awaited.append(awaited)
        return awaited

    def type(self, letter, pixels=()):
        """Presses the key of `letter` and releases it after its frame, RELEASE_BY after the
        press at the latest; the frame may come later."""
        code = key_code(letter)
        awaited = self._await(pixels)
        self._seat._key(code, True)
        self.pump(awaited[0] + RELEASE_BY, awaited)
        self._seat._key(code, False)

    def resize(self, swaysock, command, pixels):
        """Has the compositor run `command` (a resize) through its IPC socket and waits for its
        frame, FRAME_TIMEOUT at most."""
        awaited = self._await(pixels)
        _sway_command(swaysock, command)
        self.pump(awaited[0] + FRAME_TIMEOUT, awaited)

    def finish(self):
        """Waits for the frames still awaited, until FRAME_TIMEOUT after the last request; the
        (sent ns, frame ns or -1) of each."""
        if self._awaited:
            deadline = self._awaited[-1][0] + FRAME_TIMEOUT
            for awaited in self._awaited:
                self.pump(deadline, awaited)
        return [(sent, frame) for sent, _, frame in self._awaited]

    def close(self):
        self._frames.close()


def _sway_command(path, command):
    """Runs a command in sway through its IPC socket (RUN_COMMAND), without the start-up of a
    swaymsg."""
    payload = command.encode()
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as ipc:
        ipc.connect(path)
        ipc.sendall(b"i3-ipc" + struct.pack("=II", len(payload), 0) + payload)
        reply = b""
        while len(reply) < 14 or len(reply) < 14 + struct.unpack_from("=I", reply, 6)[0]:
            chunk = ipc.recv(4096)
            if not chunk:
                break
            reply += chunk
    results = json.loads(reply[14:] or b"[]")
    if not results or not all(result.get("success") for result in results):
        raise RuntimeError(f"sway refused {command!r}: {results}")


def send_keys(display, window, count, seed, shows=None):
    """Types `count` letters into a window of the headless sway `display` (its focus given first)
    and returns, per key, (letter, sent ns, its frame's presentation ns, or -1 when none came).
    With `shows`, pixels for each key (x, y, colour 0xRRGGBB: points of the window and their
    colours), a key's frame is the first after which the output shows its pixels."""
    display.activate(window)
    keyboard = Keyboard(display.seat, display.geometry(window))
    rng = random.Random(seed)
    try:
        letters = [chr(ord("a") + index % 26) for index in range(count)]
        for index, letter in enumerate(letters):
            keyboard.settle(rng)
            keyboard.type(letter, shows[index] if shows else ())
        frames = keyboard.finish()
    finally:
        keyboard.close()
    return [(letter, sent, frame) for letter, (sent, frame) in zip(letters, frames)]


def resize(display, window, sizes):
    """Resizes a window of the headless sway `display` to each (width, height, pixels of the
    window) of `sizes` in turn, its top left corner kept; returns, per size, (sent ns, the
    presentation ns of the first frame after which the output shows the pixels, or -1)."""
    display.activate(window)
    x, y, _, _ = display.geometry(window)
    # Where the largest of the sizes fits on the output; damage anywhere in it counts for the quiet
    # spells.
    largest = (max(size[0] for size in sizes), max(size[1] for size in sizes))
    x, y = min(x, display.size[0] - largest[0]), min(y, display.size[1] - largest[1])
    _sway_command(display.swaysock, f"[con_id={window}] move position {x} px {y} px")
    keyboard = Keyboard(display.seat, (x, y, *largest))
    rng = random.Random(0)
    try:
        for width, height, pixels in sizes:
            keyboard.settle(rng)
            keyboard.resize(display.swaysock, f"[con_id={window}] resize set width {width} px "
                            f"height {height} px, move position {x} px {y} px", pixels)
        return keyboard.finish()
    finally:
        keyboard.close()
