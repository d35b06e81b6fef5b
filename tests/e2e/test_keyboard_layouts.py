"""The terminal page with other keyboards: in each layout, the keys a shell user presses, pressed by
their place on the keyboard as a person's fingers press them, reach the pty as the bytes they
stand for, and the shell's own Shift+Ctrl keys work. Control and Alt keys are the same bytes in
every layout, as in a browser; letters are the layout's own."""

import unittest

from terminal import TerminalTestCase

# Pressed after each key, and the same bytes in every layout: what came before it is that key's.
MARK = ("F12", b"\x1b[24~")

# The keys of every layout: physical keys (named by the US layout's keys) and the bytes they send.
EVERY_LAYOUT = [("ctrl+c", b"\x03"), ("ctrl+d", b"\x04"), ("ctrl+w", b"\x17"),
                ("ctrl+u", b"\x15"), ("alt+b", b"\x1bb"), ("alt+f", b"\x1bf")]

# Each layout (setxkbmap's layout, variant and the group locked) and keys of its own: each case
# is the physical keys pressed one after another and the bytes they send together.
LAYOUTS = [
    ("us", ("us", "", 0), [(["a"], b"a"), (["shift+a"], b"A")]),
    ("us intl", ("us", "intl", 0), [(["apostrophe", "e"], "é".encode()),
                                    (["shift+apostrophe", "u"], "ü".encode())]),
    ("de", ("de", "", 0), [(["y"], b"z"), (["altgr+q"], b"@"), (["altgr+7"], b"{"),
                           (["bracketleft"], "ü".encode())]),
    ("ru", ("ru", "", 0), [(["a"], "ф".encode()), (["shift+a"], "Ф".encode())]),
    ("us and ru, ru locked", ("us,ru", "", 1), [(["c"], "с".encode())]),
    ("el", ("gr", "", 0), [(["a"], "α".encode()), (["shift+a"], "Α".encode())]),
]


class KeyboardLayoutsTest(TerminalTestCase):
    # A program that takes every byte as it comes: no key stops or ends it.
    command = ("sh", "-c", "stty raw -echo && exec cat >/dev/null")
    command_env = {}

    def sent_by(self, *keys):
        """The bytes the physical keys sent to the pty, before the mark."""
        self.display.physical_key(*keys, MARK[0])
        return b"".join(self.terminal.input_until(MARK[1]))

    def test_every_layout_sends_its_keys_and_takes_the_menus_keys(self):
        self.open_terminal()
        for name, (layout, variant, group), own in LAYOUTS:
            with self.subTest(layout=name):
                self.display.set_layout(layout, variant, group)
                for keys, sent in [([key], sent) for key, sent in EVERY_LAYOUT] + own:
                    with self.subTest(keys=keys):
                        self.assertEqual(self.sent_by(*keys), sent)
                # Shift+Ctrl+V is the Edit menu's Paste: the clipboard reaches the pty, not a key.
                text = f"pasted in {name}"
                self.display.set_clipboard(text)
                with self.subTest(keys="shift+ctrl+v"):
                    self.assertEqual(self.sent_by("shift+ctrl+v"), text.encode())
        self.assertEqual(self.shell.stderr, "")


if __name__ == "__main__":
    unittest.main()
