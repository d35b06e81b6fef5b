"""A virtual keyboard and a virtual pointer on a Wayland compositor's seat, for the whole of a test.

A keyboard added just before its first key (as a tool that adds one per call does) can reach the
compositor before the program under test has bound the seat's keyboard, and that key is lost; so
one client keeps both devices for as long as the display runs. It speaks the Wayland wire protocol
itself, a handful of requests, and sends keys as a US keyboard sends them: evdev key codes, with
the modifiers held while a key goes down."""

import array
import os
import socket
import struct
import time

# Steps of a pixel in which the pointer's absolute position goes to the compositor.
SUBPIXELS = 1024
BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111, 8: 0x113, 9: 0x114}  # X's numbers -> evdev's codes


def keymap(symbols="pc+us+inet(evdev)"):
    """The keymap that the compositor compiles, with its includes, and the programs receive: the
    layouts of `symbols` as xkb names them ("pc+us+ru:2+inet(evdev)" has Russian as group 2)."""
    return f"""xkb_keymap {{
  xkb_keycodes {{ include "evdev+aliases(qwerty)" }};
  xkb_types {{ include "complete" }};
  xkb_compat {{ include "complete" }};
  xkb_symbols {{ include "{symbols}" }};
}};
\0""".encode()


# xkb's real modifiers (Shift, Control, Mod1, Mod4, and Mod5 for AltGr's third level), as the
# keymaps above define them.
MODIFIERS = {"shift": (42, 1 << 0), "ctrl": (29, 1 << 2), "alt": (56, 1 << 3),
             "super": (125, 1 << 6), "altgr": (100, 1 << 7)}

_KEYS = {
    **{c: code for code, row in ((16, "qwertyuiop"), (30, "asdfghjkl"), (44, "zxcvbnm"))
       for code, c in enumerate(row, code)},
    **{str(n): 1 + n for n in range(1, 10)}, "0": 11,
    **{f"F{n}": 58 + n for n in range(1, 11)}, "F11": 87, "F12": 88,
    "Escape": 1, "minus": 12, "equal": 13, "BackSpace": 14, "Tab": 15, "bracketleft": 26,
    "bracketright": 27, "Return": 28, "semicolon": 39, "apostrophe": 40, "grave": 41,
    "backslash": 43, "comma": 51, "period": 52, "slash": 53, "space": 57, "Home": 102, "Up": 103,
    "Prior": 104, "Left": 105, "Right": 106, "End": 107, "Down": 108, "Next": 109,
    "Insert": 110, "Delete": 111, "KP_Enter": 96, "Menu": 127,
}


# Characters that are another key's shifted level on the US layout.
_SHIFTED = {"_": "minus", "+": "equal", ":": "semicolon", '"': "apostrophe", "~": "grave",
            "|": "backslash", "<": "comma", ">": "period", "?": "slash", "{": "bracketleft",
            "}": "bracketright", **dict(zip("!@#$%^&*()", "1234567890"))}
_PLAIN = {"-": "minus", "=": "equal", ";": "semicolon", "'": "apostrophe", "`": "grave",
          "\\": "backslash", ",": "comma", ".": "period", "/": "slash", "[": "bracketleft",
          "]": "bracketright", " ": "space", "\n": "Return", "\t": "Tab"}


def combination_for(char):
    """The key combination that types `char` on the US layout."""
    if char in _SHIFTED:
        return "shift+" + _SHIFTED[char]
    if char.isupper():
        return "shift+" + char.lower()
    return _PLAIN.get(char, char)


def key_code(name):
    """The evdev code of a key named as xdotool names it ("q", "Q", "F11", "period")."""
    code = _KEYS.get(name, _KEYS.get(name.lower()))
    if code is None:
        raise ValueError(f"no key {name!r} on the virtual keyboard")
    return code


def key_codes(combination):
    """The evdev codes of a combination in xdotool's notation, modifiers first ("ctrl+c")."""
    *modifiers, name = combination.split("+")
    return [MODIFIERS[m.lower()][0] for m in modifiers] + [key_code(name)]


def xkb_symbols(layout, variant=""):
    """xkb's symbols for the layouts and variants that setxkbmap takes ("us,ru" and ",")."""
    variants = variant.split(",") + [""] * layout.count(",")
    names = [f"{name}({variants[i]})" if variants[i] else name
             for i, name in enumerate(layout.split(","))]
    return "+".join(["pc", names[0], *(f"{name}:{i}" for i, name in enumerate(names[1:], 2)),
                     "inet(evdev)"])


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


class Seat:
    """Connects to the compositor at `socket_path` and adds both devices to its first seat."""

    LAUNCHER_SIZE = 8  # the side of the launcher's panel at the layout's top left corner
    LAUNCHER = (4, 4)  # where the pointer clicks it, and stays

    def __init__(self, socket_path):
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.connect(socket_path)
        self._buffer = b""
        self._next_id = 2  # 1 is wl_display
        self._done = set()
        self._tokens = {}  # activation tokens asked for: object id -> the token, once done
        self._handlers = {}  # object id -> what takes its events: (opcode, body)
        self._globals = {}
        registry = self._new_id()
        self._send(1, 1, struct.pack("=I", registry))  # wl_display.get_registry
        self._registry = registry
        self.sync()
        seat = self._bind("wl_seat", 1)
        keyboards = self._bind("zwp_virtual_keyboard_manager_v1", 1)
        pointers = self._bind("zwlr_virtual_pointer_manager_v1", 1)
        self._keyboard = self._new_id()
        self._send(keyboards, 0, struct.pack("=II", seat, self._keyboard))
        self._held = 0
        self._group = 0
        self.set_keymap(keymap())
        self._pointer = self._new_id()
        self._send(pointers, 0, struct.pack("=II", seat, self._pointer))
        self._seat = seat
        self._seat_pointer = None  # this client's own pointer, once it shows a surface
        self.sync()

    def _new_id(self):
        self._next_id += 1
        return self._next_id - 1

    def _bind(self, interface, version):
        if interface not in self._globals:
            raise RuntimeError(f"the compositor offers no {interface}")
        new = self._new_id()
        self._send(self._registry, 0, struct.pack("=I", self._globals[interface]) +
                   _string(interface) + struct.pack("=II", version, new))
        return new

    def _send(self, target, opcode, body, fds=()):
        message = struct.pack("=II", target, (8 + len(body)) << 16 | opcode) + body
        ancillary = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", fds))] if fds else []
        self._socket.sendmsg([message], ancillary)

    def _read_events(self):
        data = self._socket.recv(65536)
        if not data:
            raise RuntimeError("the compositor closed the connection")
        self._buffer += data
        while len(self._buffer) >= 8:
            target, size_opcode = struct.unpack_from("=II", self._buffer)
            size, opcode = size_opcode >> 16, size_opcode & 0xFFFF
            if len(self._buffer) < size:
                break
            body, self._buffer = self._buffer[8:size], self._buffer[size:]
            if target == 1 and opcode == 0:  # wl_display.error
                _, code, length = struct.unpack_from("=III", body)
                raise RuntimeError(f"Wayland error {code}: {body[12:12 + length - 1].decode()}")
            if target == self._registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("=II", body)
                interface = body[8:8 + length - 1].decode()
                self._globals.setdefault(interface, name)
            elif target == 1 and opcode == 1:  # wl_display.delete_id
                pass
            elif target in self._handlers:
                self._handlers[target](opcode, body)
            elif opcode == 0 and target in self._tokens:  # xdg_activation_token_v1.done
                (length,) = struct.unpack_from("=I", body)
                self._tokens[target] = body[4:4 + length - 1].decode()
            elif opcode == 0 and target not in (1, self._registry):  # wl_callback.done
                self._done.add(target)

    def sync(self):
        """Returns once the compositor has handled every request sent before."""
        callback = self._new_id()
        self._send(1, 0, struct.pack("=I", callback))
        while callback not in self._done:
            self._read_events()
        self._done.discard(callback)

    def activation_token(self, width, height):
        """A token from the compositor for activating a window, got as a desktop's launcher gets
        one for the program it starts: the launcher, a panel with the keyboard focus at the top
        left corner of the layout (`width` by `height`), is clicked, asks for the token with the
        seat and serial of that click and its own surface, and goes away, giving the focus back.
        For a token without that surface sway 1.10 only marks the window urgent."""
        size = self.LAUNCHER_SIZE
        if self._seat_pointer is None:
            self._seat_pointer = self._new_id()
            self._send(self._seat, 0, struct.pack("=I", self._seat_pointer))  # get_pointer
        presses, configures = [], []

        def on_pointer(opcode, body):
            if opcode == 3:  # wl_pointer.button: serial, time, button, state
                serial, _, _, state = struct.unpack_from("=IIII", body)
                if state == 1:
                    presses.append(serial)

        def on_panel(opcode, body):
            if opcode == 0:  # zwlr_layer_surface_v1.configure: serial, width, height
                configures.append(struct.unpack_from("=I", body)[0])

        compositor = self._bind("wl_compositor", 1)
        shell = self._bind("zwlr_layer_shell_v1", 1)
        shm = self._bind("wl_shm", 1)
        surface, panel = self._new_id(), self._new_id()
        self._handlers[self._seat_pointer], self._handlers[panel] = on_pointer, on_panel
        self._send(compositor, 0, struct.pack("=I", surface))  # create_surface
        self._send(shell, 0, struct.pack("=IIII", panel, surface, 0, 3) +  # on the overlay layer
                   _string("launcher"))  # get_layer_surface
        self._send(panel, 0, struct.pack("=II", size, size))  # set_size
        self._send(panel, 1, struct.pack("=I", 1 | 4))  # set_anchor: top, left
        self._send(panel, 4, struct.pack("=I", 1))  # set_keyboard_interactivity: exclusive
        self._send(surface, 6, b"")  # commit
        while not configures:
            self._read_events()
        self._send(panel, 6, struct.pack("=I", configures[0]))  # ack_configure
        pixels = os.memfd_create("launcher")
        os.ftruncate(pixels, size * size * 4)
        pool, buffer = self._new_id(), self._new_id()
        self._send(shm, 0, struct.pack("=II", pool, size * size * 4), fds=[pixels])  # create_pool
        os.close(pixels)
        self._send(pool, 0, struct.pack("=IiiiiI", buffer, 0, size, size, size * 4,
                                        0))  # create_buffer: transparent ARGB8888
        self._send(surface, 1, struct.pack("=Iii", buffer, 0, 0))  # attach
        self._send(surface, 2, struct.pack("=iiii", 0, 0, size, size))  # damage
        self._send(surface, 6, b"")  # commit
        self.sync()
        self.move(*self.LAUNCHER, width, height)
        self.button(1, True)
        self.button(1, False)
        if not presses:
            raise RuntimeError("the launcher's panel got no click")
        activation = self._bind("xdg_activation_v1", 1)
        token = self._new_id()
        self._tokens[token] = None
        self._send(activation, 1, struct.pack("=I", token))  # get_activation_token
        self._send(token, 0, struct.pack("=II", presses[-1], self._seat))  # set_serial
        self._send(token, 2, struct.pack("=I", surface))  # set_surface
        self._send(token, 3, b"")  # commit
        while self._tokens[token] is None:
            self._read_events()
        self._send(token, 4, b"")  # destroy
        self._send(activation, 0, b"")  # destroy
        self._send(panel, 7, b"")  # destroy
        self._send(surface, 0, b"")  # destroy
        self._send(buffer, 0, b"")  # destroy
        self._send(pool, 1, b"")  # destroy
        del self._handlers[panel], self._handlers[self._seat_pointer]
        self.sync()
        return self._tokens.pop(token)

    @staticmethod
    def _time():
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def _key(self, code, pressed):
        self._send(self._keyboard, 1, struct.pack("=III", self._time(), code, int(pressed)))

    def _modifiers(self):
        self._send(self._keyboard, 2, struct.pack("=IIII", self._held, 0, 0, self._group))

    def set_keymap(self, data, group=0):
        """Gives the keyboard another keymap (from `keymap`), with its layout group `group`
        locked: the programs take it with the keyboard's next key."""
        fd = os.memfd_create("keymap")
        os.write(fd, data)
        self._send(self._keyboard, 0, struct.pack("=II", 1, len(data)), fds=[fd])
        os.close(fd)
        self._group = group
        self._modifiers()
        self.sync()

    def key(self, combination, delay=0.05):
        """Presses and releases one combination in xdotool's notation ("ctrl+shift+q", "F11"): the
        modifiers go down in order, then the key, and all come up in the reverse order."""
        *modifiers, name = combination.split("+")
        codes = [MODIFIERS[m.lower()] for m in modifiers]
        for code, mask in codes:
            self._key(code, True)
            self._held |= mask
            self._modifiers()
        self._key(key_code(name), True)
        self.sync()
        time.sleep(delay)
        self._key(key_code(name), False)
        for code, mask in reversed(codes):
            self._key(code, False)
            self._held &= ~mask
            self._modifiers()
        self.sync()

    def move(self, x, y, width, height):
        """Puts the pointer at (x, y) of the compositor's layout, which is `width` by `height`."""
        # The compositor scales x / width back to its layout in floating point, which can land a
        # hair before the pixel (463 / 1200 * 1200 is 462.99999999999994), and libwayland 1.23
        # truncates that to the 1/256 pixel steps it sends the program (462.996), a pixel short
        # once floored. 1/1024 of a pixel past the corner is the whole pixel, truncated or rounded.
        self._send(self._pointer, 1, struct.pack(
            "=IIIII", self._time(), x * SUBPIXELS + 1, y * SUBPIXELS + 1, width * SUBPIXELS,
            height * SUBPIXELS))
        self._send(self._pointer, 4, b"")  # frame
        self.sync()

    def button(self, button, pressed):
        """Presses or releases a button by X's number (1 left, 2 middle, 3 right, 8 back,
        9 forward)."""
        self._send(self._pointer, 2, struct.pack("=III", self._time(), BUTTONS[button],
                                                 int(pressed)))
        self._send(self._pointer, 4, b"")
        self.sync()

    def close(self):
        self._socket.close()
