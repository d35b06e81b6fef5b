"""Copy and paste on a real terminal page: the Edit menu's keys, the Edit menu and the page's context
menu chosen with the pointer or the keyboard, the page's own Paste through the shell's popover, and
the primary selection with a middle click. After each the page has the keyboard again."""

import time
import unittest

from accessibility import AccessibleBus, context_menu, nodes
from harness import wait_until
from terminal import TerminalTestCase


def bracketed(text):
    """What a terminal sends for a paste when the program in it asked for bracketed pastes, as
    bash does."""
    return b"\x1b[200~" + text.encode() + b"\x1b[201~"


class TerminalClipboardTest(TerminalTestCase):
    def setUp(self):
        super().setUp()
        self.bus = AccessibleBus(self.display)
        self.addCleanup(self.bus.close)
        self.open_terminal(environment=self.bus.program_env())

    def select_output(self, command, output):
        """Runs a command and selects the line of its output with a triple click."""
        row = self.run_line(command, output)
        self.triple_click(*self.cell(2, row))
        self.terminal.next("page:selection", lambda e: e["text"].strip() == output,
                           message="the line selected")

    def pasted(self, text):
        self.terminal.next("input", lambda e: bytes.fromhex(e["bytes"]) == bracketed(text),
                           message=f"{text!r} pasted into the pty")

    def paste_answer(self):
        """How the page's own paste ended, as it reported."""
        report = self.terminal.next("page:paste")
        return {name: value for name, value in report.items() if name not in ("event", "at")}

    def check_typing_reaches_the_pty(self):
        """A key typed now, with no click before it, reaches the pty."""
        self.display.type("z")
        self.terminal.next("input", lambda e: e["bytes"] == b"z".hex(), message="the key typed")

    # ---- menus, read and pointed at over AT-SPI -----------------------------------------------

    def tree(self):
        return self.bus.tree(self.shell.process.pid)

    def bar_item(self, name):
        bars = nodes(self.tree(), role="menu bar")
        items = bars and [i for i in bars[0]["children"] if i["name"] == name]
        return items[0] if items else None

    def paste_button(self):
        """The paste popover's button, which has the keyboard (AT-SPI 2.46, Debian 12's, calls a
        button a "push button"). The page's own Paste button never takes the focus."""
        return [node for node in nodes(self.tree(), name="Paste")
                if node["role"] in ("button", "push button") and "focused" in node["states"]]

    def context_menu(self):
        return context_menu(self.tree())

    def choose(self, menu, name, x, y):
        """Clicks the item `name` of the open menu that `menu()` reads, with the pointer, which
        starts at (x, y) of the window above the menu's items. An item takes the focus once the
        pointer is over it, but a menu opens with an item focused, and the items' extents are in
        the menu's own coordinates: so the pointer moves down until the focus moves, which is
        where the newly focused item begins, and from there to the item wanted."""
        def read():
            items = wait_until(lambda: nodes(menu(), role="menu item"), message="the menu")
            under = [i["name"] for i in items if "focused" in i["states"]]
            return items, under[0] if under else None

        def settled():
            """The menu's items and the focused one, once two reads in a row agree (the focus
            follows the pointer a moment later)."""
            seen = [read()]
            while len(seen) < 2 or seen[-1][1] != seen[-2][1] and len(seen) < 10:
                time.sleep(0.1)
                seen.append(read())
            return seen[-1]

        def top(items, item):
            return [i for i in items if i["name"] == item][0]["extents"][1]

        # While the pointer looks for the first item's edge, one read after each step is enough:
        # a read that comes before the focus has followed only finds the edge a step lower, which
        # the steps to the item wanted then make up for.
        items, before = settled()
        for _ in range(40):
            self.display.pointer_to(self.window, x, y)
            time.sleep(0.1)
            items, now = read()
            if now and now != before:
                break
            before = now
            y += 8
        else:
            self.fail(f"the pointer moved no focus in the menu")
        wanted = [i for i in items if i["name"] == name][0]
        y += wanted["extents"][3] // 2 + top(items, name) - top(items, now)
        for _ in range(6):
            self.display.pointer_to(self.window, x, y)
            items, now = settled()
            if now == name:
                self.display.click()
                return
            y += 8 if now is None or top(items, now) < top(items, name) else -8
        self.fail(f"the pointer found no {name!r} in the menu")

    def open_menu(self, name):
        """The open menu of the bar's item `name`, or None."""
        menus = nodes(self.bar_item(name), role="menu")
        return menus[0] if menus else None

    def choose_in_edit_menu(self, name):
        x, y, width, height = wait_until(lambda: self.bar_item("Edit"),
                                         message="the menu bar")["extents"]
        self.display.pointer_to(self.window, x + width // 2, y + height // 2)
        self.display.click()
        wait_until(lambda: self.open_menu("Edit"), message="the Edit menu")
        self.choose(lambda: self.open_menu("Edit"), name, x + width // 2 + 30, y + height + 20)

    # ---- the tests ----------------------------------------------------------------------------

    def test_the_edit_menu_keys_copy_the_selection_and_paste_bracketed(self):
        self.select_output("echo keys-$((3 * 3))", "keys-9")
        self.display.key("ctrl+shift+c")
        self.wait_for_clipboard("keys-9")
        self.display.set_clipboard("pasted by keys")
        self.display.key("ctrl+shift+v")
        self.pasted("pasted by keys")
        self.check_typing_reaches_the_pty()
        self.assertEqual(self.shell.stderr, "")

    def test_the_edit_menu_chosen_with_the_pointer_copies_and_pastes(self):
        self.select_output("echo pointer-$((4 * 4))", "pointer-16")
        self.choose_in_edit_menu("Copy")
        self.wait_for_clipboard("pointer-16")
        self.check_typing_reaches_the_pty()
        self.display.set_clipboard("pasted by the menu")
        self.choose_in_edit_menu("Paste")
        self.pasted("pasted by the menu")
        self.check_typing_reaches_the_pty()
        self.assertEqual(self.shell.stderr, "")

    def test_the_edit_menu_chosen_with_the_keyboard_pastes(self):
        self.display.set_clipboard("pasted from the keyboard")
        # Shift+Ctrl+F10 opens the bar's first menu; two menus to the right is Edit.
        self.display.key("ctrl+shift+F10")
        wait_until(lambda: self.open_menu("ZARV Terminal"), message="the first menu")
        for menu in ("File", "Edit"):
            self.display.key("Right")
            wait_until(lambda: self.open_menu(menu), message=f"the {menu} menu")

        def focused():
            items = [i["name"] for i in nodes(self.open_menu("Edit"), role="menu item")
                     if "focused" in i["states"]]
            return items and items[0]
        for _ in range(8):
            if wait_until(focused, message="an item of the Edit menu") == "Paste":
                break
            self.display.key("Down")
        self.display.key("Return")
        self.pasted("pasted from the keyboard")
        self.check_typing_reaches_the_pty()
        # Escape closes a menu opened by its key and gives the page the keyboard back.
        self.display.key("ctrl+shift+F10")
        wait_until(lambda: self.open_menu("ZARV Terminal"), message="the first menu")
        self.display.key("Escape")
        self.check_typing_reaches_the_pty()
        self.assertEqual(self.shell.stderr, "")

    def test_the_context_menu_pastes_and_the_page_keeps_the_keyboard(self):
        self.display.set_clipboard("pasted by the context menu")
        x, y = self.cell(20, 6)
        self.click(x, y, button=3)
        top = self.page_origin_in_window(self.window)
        self.choose(self.context_menu, "Paste", x + 30, top + y + 15)
        self.pasted("pasted by the context menu")
        self.check_typing_reaches_the_pty()
        self.click(x, y, button=3)
        wait_until(self.context_menu, message="the context menu")
        self.display.key("Escape")
        wait_until(lambda: not self.context_menu(), message="the context menu to close")
        self.check_typing_reaches_the_pty()
        self.assertEqual(self.shell.stderr, "")

    def test_the_page_s_own_paste_asks_first(self):
        self.display.set_clipboard("pasted by the page")
        left, top, width, height = self.ready["paste"]
        button = (round(left + width / 2), round(top + height / 2))
        # Return chooses the popover's Paste button, which has the keyboard.
        self.click(*button)
        wait_until(self.paste_button, message="the popover's Paste button")
        self.display.key("Return")
        self.assertEqual(self.paste_answer(), {"ok": True, "text": "pasted by the page"})
        self.pasted("pasted by the page")
        self.check_typing_reaches_the_pty()
        # Escape refuses the read.
        self.click(*button)
        wait_until(self.paste_button, message="the popover's Paste button")
        self.display.key("Escape")
        self.assertEqual(self.paste_answer(), {"ok": False, "error": "NotAllowedError"})
        self.check_typing_reaches_the_pty()
        self.assertEqual(self.shell.stderr, "")

    def test_a_triple_click_selects_into_the_primary_selection_and_a_middle_click_pastes_it(self):
        self.select_output("echo primary-$((5 * 5))", "primary-25")
        self.wait_for_clipboard("primary-25", primary=True)
        self.display.set_clipboard("the clipboard, not the selection")
        self.click(*self.cell(30, 10), button=2)
        self.pasted("primary-25")
        self.check_typing_reaches_the_pty()
        self.assertEqual(self.shell.stderr, "")


if __name__ == "__main__":
    unittest.main()
