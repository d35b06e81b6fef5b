"""The benchmarks' keyboard under Wayland: the sibling of zarv-bench-keys (keys_main.cpp) for a
headless sway (tests/e2e/wayland.py). It types letters into one window through the display's
virtual keyboard (tests/e2e/wayland_seat.py, on that seat's own connection, so that the programs
keep the one keyboard they bound) and stamps on CLOCK_MONOTONIC

  - each key, just before its press goes to the compositor, and
  - the first frame the compositor presents after the key with damage in the window's rectangle:
    the frame that shows the key's echo on the output.

The frames come from wlr-screencopy: one capture of the output is always outstanding with
copy_with_damage, which the compositor fills at its next output commit that brings damage; it
then sends the damage since this client's last copy and `ready`, with the commit's time. wlroots
takes that time with clock_gettime(CLOCK_MONOTONIC) in wlr_output_commit (0.15) or
wlr_output_commit_state (0.18); here every frame's time must come before its `ready` reached us,
and a key's frame after the key. The pixels are never read: the buffer is only where the
compositor copies them.

Keys go as keys_main.cpp types them: a to z in turn, each after the window has had no damage for
30 ms and then a random pause of up to 30 ms (so keys fall at every phase of the frame clock),
released after its frame, 250 ms after its press at the latest. A page can draw other frames
than the key's (the terminal page redraws 5 by 20 pixels at its cursor two frames after an echo,
and now and then just after a key), so a caller that knows when the key's effect can begin, the
letter's arrival at the pty say, gives that time, and the frames before it are not the key's.
"""

import os
import random
import select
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

# zwlr_screencopy_frame_v1's events.
BUFFER, FLAGS, READY, FAILED, DAMAGE = range(5)


def _ignore(opcode, body):
    pass


def _intersects(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


class Frames:
    """The frames the compositor presents on its one output, as (time ns, damage rectangles),
    handed to `presented` as they come. Speaks on the seat's connection with the seat's own wire
    helpers; `wait` reads its events."""

    def __init__(self, seat, presented):
        self._seat = seat
        self._presented = presented
        self._output = seat._bind("wl_output", 3)
        self._shm = seat._bind("wl_shm", 1)
        self._manager = seat._bind("zwlr_screencopy_manager_v1", 2)
        seat._handlers[self._output] = seat._handlers[self._shm] = _ignore
        self._shape = None  # the output's buffer: format, width, height, stride
        self._pool = self._buffer = None
        self._frame = None
        self._damage = []
        self._closed = False
        self._capture()

    def _capture(self):
        """Asks for the next frame; once the buffer's shape is known the copy goes with it, so
        that no commit falls between one frame's `ready` and the next frame's request."""
        self._frame = self._seat._new_id()
        self._damage = []
        self._seat._handlers[self._frame] = self._on_frame
        self._seat._send(self._manager, 0, struct.pack("=IiI", self._frame, 0, self._output))
        if self._buffer is not None:
            self._seat._send(self._frame, 2, struct.pack("=I", self._buffer))  # copy_with_damage

    def _make_buffer(self, shape):
        format_, width, height, stride = shape
        pixels = os.memfd_create("screencopy")
        os.ftruncate(pixels, stride * height)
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
            self._seat._send(self._frame, 1, b"")  # destroy
            del self._seat._handlers[self._frame]
            self._capture()
            self._presented(at, damage)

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
        seat._send(self._manager, 2, b"")  # destroy
        seat._send(self._output, 0, b"")  # release
        seat.sync()
        for target in (self._frame, self._buffer, self._output):
            seat._handlers.pop(target, None)


class Keyboard:
    """Types into a window whose content is at `rect` (x, y, width, height) of the output, and
    watches the frames that damage it."""

    def __init__(self, seat, rect):
        self._seat = seat
        self._rect = rect
        self._last_damage = time.monotonic_ns()
        self._sent = None  # the key awaiting its frame
        self._since_key = []  # the window's frames presented since that key
        self._frames = Frames(seat, self._presented)

    def _presented(self, at, damage):
        if not any(_intersects(area, self._rect) for area in damage):
            return
        self._last_damage = max(self._last_damage, at)
        if self._sent is not None and at >= self._sent:
            self._since_key.append(at)

    def pump(self, deadline):
        """Handles the compositor's events until `deadline` (ns)."""
        while (left := deadline - time.monotonic_ns()) > 0:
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

    def type(self, letter, not_before=lambda: 0):
        """Presses and releases the key of `letter`: the press's stamp and its frame's (or -1),
        the first frame after the press and after `not_before()`, which is None until known."""
        code = key_code(letter)
        self._since_key = []
        sent = time.monotonic_ns()
        self._seat._key(code, True)
        self._sent = sent
        frame, floor, released = -1, None, False
        while (now := time.monotonic_ns()) - sent < FRAME_TIMEOUT:
            if floor is None:
                floor = not_before()
            if floor is not None:
                frame = next((at for at in self._since_key if at >= floor), -1)
            if not released and (frame >= 0 or now >= sent + RELEASE_BY):
                self._seat._key(code, False)
                released = True
            if frame >= 0:
                break
            # One read at a time, so that each frame is looked at as it comes; while `not_before`
            # is unknown, it is asked again every millisecond.
            deadline = sent + (FRAME_TIMEOUT if released else RELEASE_BY)
            if floor is None:
                deadline = min(deadline, now + MS)
            self._frames.wait((deadline - now) / 1e9)
        if not released:
            self._seat._key(code, False)
        self._sent = None
        return sent, frame

    def close(self):
        self._frames.close()


def send_keys(display, window, count, seed, not_before=None):
    """Types `count` letters into a window of the headless sway `display` (its focus given first)
    and returns, per key, (letter, sent ns, its frame's presentation ns, or -1 when none came).
    With `not_before(index)`, a key's frame is the first one presented after the key and after the
    time that gives (None until it is known, asked again until it is)."""
    display.activate(window)
    keyboard = Keyboard(display.seat, display.geometry(window))
    rng = random.Random(seed)
    typed = []
    try:
        for index in range(count):
            letter = chr(ord("a") + index % 26)
            keyboard.settle(rng)
            floor = (lambda: 0) if not_before is None else (lambda: not_before(index))
            typed.append((letter, *keyboard.type(letter, floor)))
    finally:
        keyboard.close()
    return typed
