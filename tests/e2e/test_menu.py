import time
import unittest

from accessibility import AccessibleBus, context_menu, gtk_minor_version, menu_entries, nodes
from harness import ShellTestCase, wait_until

SCREEN = (1920, 1200)


def is_keydown(key, ctrl=True, shift=False):
    return lambda r: (r["event"] == "keydown" and r["key"] == key and r["ctrl"] == ctrl
                      and r["shift"] == shift)


class MenuKeysTest(ShellTestCase):
    # GTK 4.8's X11 backend leaks small blocks (lists, strings, a queue) while it handles
    # accelerator keys and the clipboard; its code is stripped, so no suppression can name it.
    check_leaks = False
    """Real key presses into the main window: the menu's keys are Ctrl+Shift ones, and plain Ctrl
    keys belong to the page."""

    def start_page(self, page="keys.html"):
        shell = self.start("--url", page)
        load = self.server.report(where=lambda r: r["event"] == "load")
        window = self.main_window()
        self.display.activate(window)
        return shell, load, window

    def press(self, keys):
        self.display.key(keys)

    def test_ctrl_shift_q_quits_with_status_0_and_nothing_on_stderr(self):
        shell, _, _ = self.start_page()
        self.press("ctrl+shift+q")
        self.assertEqual(shell.wait(20), 0)
        self.assertEqual(shell.stderr, "")

    def test_plain_ctrl_keys_and_f10_reach_the_page(self):
        shell, _, _ = self.start_page()
        for keys, key, ctrl in [("ctrl+c", "c", True), ("ctrl+w", "w", True),
                                ("ctrl+a", "a", True), ("ctrl+z", "z", True),
                                ("F10", "F10", False)]:
            with self.subTest(keys=keys):
                self.press(keys)
                self.server.report(where=is_keydown(key, ctrl=ctrl))
        # Ctrl+W closed nothing.
        self.assertTrue(shell.running())
        self.assertEqual(len(self.display.windows()), 1)

    def test_ctrl_shift_c_copies_the_page_selection_to_the_clipboard(self):
        _, load, _ = self.start_page()
        self.assertEqual(load["selection"], "copied-by-the-menu 42")
        self.press("ctrl+shift+c")
        wait_until(lambda: self.display.clipboard() == "copied-by-the-menu 42",
                   message="the clipboard")

    def test_ctrl_shift_v_pastes_into_the_focused_input(self):
        _, load, _ = self.start_page("paste.html")
        self.assertTrue(load["focused"])
        self.display.set_clipboard("pasted by the menu")
        self.press("ctrl+shift+v")
        typed = self.server.report(where=lambda r: r["event"] == "input")
        self.assertEqual(typed["value"], "pasted by the menu")
        # The menu took the key: the page saw only the modifiers.
        self.assertNotIn("V", typed["keys"])

    def test_f11_toggles_full_screen(self):
        _, load, _ = self.start_page()
        self.assertEqual((load["width"], load["height"]), (1440, 900))
        self.press("F11")
        self.server.report(where=lambda r: r["event"] == "resize"
                           and (r["width"], r["height"]) == SCREEN)
        self.press("F11")
        self.server.report(where=lambda r: r["event"] == "resize"
                           and (r["width"], r["height"]) == (1440, 900))

    def test_ctrl_shift_w_closes_the_window_and_the_program_ends_with_status_0(self):
        shell, _, _ = self.start_page()
        self.press("ctrl+shift+w")
        self.assertEqual(shell.wait(20), 0)
        self.assertEqual(shell.stderr, "")

    def test_the_gtk_debug_keys_open_nothing_and_reach_the_page(self):
        shell, _, _ = self.start_page()
        for key in "ID":
            with self.subTest(key=key):
                self.press(f"ctrl+shift+{key.lower()}")
                self.server.report(where=is_keydown(key, shift=True))
        time.sleep(1.0)
        listed = self.display.managed_windows()
        self.assertEqual(len(listed), 1, listed)
        self.assertTrue(shell.running())
        self.assertEqual(shell.stderr, "")


def choose_about(test, window):
    """Clicks About in the application menu with the real pointer, over a white page."""
    # The application menu is the bar's first entry; About is its first item. The menu shows the
    # item under the pointer on a shaded row, whose right-hand part lies over an empty part of the
    # white page.
    left, top, _, _ = test.display.geometry(window)
    row, white = (left + 230, top + 45), (255, 255, 255)
    wait_until(lambda: test.screen_colour(*row) == white, message="the page on the screen")
    test.display.pointer_to(window, 40, 12)
    test.display.click()

    def about_under_the_pointer():
        test.display.pointer_to(window, 60, 45)
        return test.screen_colour(*row) != white

    wait_until(about_under_the_pointer, message="the About item under the pointer")
    test.display.click()


class MenuBarTest(ShellTestCase):
    check_leaks = False  # as for MenuKeysTest: the About dialog opens from a menu key path
    def test_about_opens_a_dialog_for_the_program_and_sends_nothing_to_the_page(self):
        shell = self.start()
        self.server.report(where=lambda r: r["event"] == "load")
        window = self.main_window()
        requests = len(self.server.requests)
        choose_about(self, window)
        wait_until(lambda: self.display.windows("About ZARV Terminal"), message="the About dialog")
        self.assertEqual(len(self.server.requests), requests)
        self.assertTrue(shell.running())
        self.assertEqual(shell.stderr, "")


class OfferedMenusTest(ShellTestCase):
    """The menus as the user is offered them, read over AT-SPI on a private session bus."""

    maxDiff = None

    def setUp(self):
        super().setUp()
        self.bus = AccessibleBus(self.display)
        self.addCleanup(self.bus.close)

    def start_page(self, check_leaks=None):
        self.shell = self.start("--url", "menus.html", environment=self.bus.program_env(),
                                check_leaks=check_leaks)
        targets = self.server.report(where=lambda r: r["event"] == "targets")
        self.page_height = targets["height"]
        self.window = self.main_window()
        self.display.activate(self.window)
        return targets

    def tree(self):
        return self.bus.tree(self.shell.process.pid)

    def bar_items(self):
        """The menu bar's items by name, once the bar is on the bus."""
        bars = nodes(self.tree(), role="menu bar")
        return bars and {item["name"]: item for item in bars[0]["children"]
                         if item["role"] == "menu item"}

    def click_bar_item(self, item):
        x, y, width, height = item["extents"]
        self.display.pointer_to(self.window, x + width // 2, y + height // 2)
        self.display.click()

    def open_menu(self, name):
        """The open menu of the bar's item `name`, if it is open."""
        menus = nodes(self.bar_items()[name], role="menu")
        return menus[0] if menus else None

    def context_menu(self):
        return context_menu(self.tree())

    def close_menu(self, is_open):
        self.display.key("Escape")
        wait_until(lambda: not is_open(), message="the menu to close")

    def test_the_context_menu_offers_no_new_window_and_no_download(self):
        targets = self.start_page()
        for target, kept, refused in [
                ("link", ["Open Link", "Copy Link Location"],
                 ["Open Link in New Window", "Download Linked File"]),
                ("image", ["Copy Image", "Copy Image Address"],
                 ["Open Image in New Window", "Save Image As"])]:
            with self.subTest(target=target):
                self.click(*targets[target], button=3)
                offered = menu_entries(wait_until(self.context_menu, message="the context menu"))
                self.close_menu(self.context_menu)
                for label in kept:
                    self.assertIn(label, offered)
                for label in refused:
                    self.assertNotIn(label, offered)
                self.assertNotEqual(offered[0], "-", offered)
                self.assertNotEqual(offered[-1], "-", offered)
                self.assertNotIn(["-", "-"], [offered[i:i + 2] for i in range(len(offered))])
        self.assertEqual(self.shell.stderr, "")

    def offered_items(self, menus):
        """What the bar's `menus` offer once opened, by (menu, item name): the item's states and
        key shortcuts; (menu, None) is the menu's own item in the bar."""
        bar = wait_until(self.bar_items, message="the menu bar")
        seen = {(menu, None): item for menu, item in bar.items()}
        for menu in menus:
            self.click_bar_item(bar[menu])
            opened = wait_until(lambda: self.open_menu(menu), message=f"the {menu} menu")
            seen.update({(menu, item["name"]): item for item in nodes(opened, role="menu item")})
            self.close_menu(lambda: self.open_menu(menu))
        return seen

    def test_items_are_named_by_their_labels_and_those_with_nothing_to_do_are_greyed(self):
        self.start_page()
        # (menu in the bar, item in it or None for the menu's own item in the bar, sensitive)
        expected = [
            ("ZARV Terminal", None, True),
            ("ZARV Terminal", "About ZARV Terminal", True),
            ("ZARV Terminal", "Services", False),
            ("ZARV Terminal", "Hide ZARV Terminal", True),
            ("ZARV Terminal", "Hide Others", False),
            ("ZARV Terminal", "Quit ZARV Terminal", True),
            ("Edit", None, True),
            ("Edit", "Copy", True),
            ("Help", None, False),
        ]
        seen = self.offered_items(["ZARV Terminal", "Edit"])
        self.assertEqual([(menu, item, "sensitive" in seen[(menu, item)]["states"]
                           if (menu, item) in seen else None) for menu, item, _ in expected],
                         expected)

    def test_items_carry_their_key_shortcuts(self):
        minor = gtk_minor_version()
        if minor < 10:
            self.skipTest(f"GTK 4.{minor} publishes no key shortcuts of a widget over AT-SPI")
        self.start_page()
        expected = {
            ("ZARV Terminal", "Hide ZARV Terminal"): "Shift+Ctrl+H",
            ("ZARV Terminal", "Quit ZARV Terminal"): "Shift+Ctrl+Q",
            ("ZARV Terminal", "About ZARV Terminal"): None,
            ("Edit", "Copy"): "Shift+Ctrl+C",
            ("Edit", "Paste"): "Shift+Ctrl+V",
            ("View", "Toggle Full Screen"): "F11",
            ("Window", "Minimize"): "Shift+Ctrl+M",
        }
        seen = self.offered_items(dict.fromkeys(menu for menu, _ in expected))
        self.assertEqual({key: seen[key].get("keyshortcuts") if key in seen else "missing"
                          for key in expected}, expected)

    def test_the_menu_bar_has_a_name_and_nothing_outside_the_page_offers_an_unusable_focus(self):
        self.start_page()
        tree = wait_until(lambda: nodes(self.tree(), role="menu bar") and self.tree(),
                          message="the menu bar")
        self.assertEqual([bar["name"] for bar in nodes(tree, role="menu bar")], ["Main menu"])
        # The engine's hidden text view, which learns its editing commands, is no place to go.
        outside_page, stack = [], [tree]
        while stack:
            node = stack.pop()
            if node["role"] != "document web":
                outside_page.append(node)
                stack.extend(node["children"])
        self.assertEqual([(n["role"], n["name"]) for n in outside_page
                          if n["role"] == "text" and "showing" in n["states"]], [])

    def test_the_about_panel_shows_the_program_and_its_version_to_a_reader(self):
        self.start_page(check_leaks=False)  # as for MenuBarTest: GTK's About dialog leaks
        wait_until(self.bar_items, message="the menu bar")
        choose_about(self, self.window)

        def panel():
            panels = [n for n in self.tree()["children"] if n["name"] == "About ZARV Terminal"]
            return panels and panels[0]
        shown = [n.get("text") or n["name"] for n in nodes(wait_until(panel, message="the panel"))]
        self.assertIn("ZARV Terminal", shown)
        self.assertIn("0.0.1", shown)

    def test_clicking_the_greyed_help_menu_opens_nothing(self):
        self.start_page()
        help_item = wait_until(self.bar_items, message="the menu bar")["Help"]
        self.click_bar_item(help_item)
        # A key pressed after the click still reaches the page: no menu took the focus.
        self.display.key("x")
        self.server.report(where=lambda r: r["event"] == "keydown" and r["key"] == "x")
        help_item = self.bar_items()["Help"]
        self.assertNotIn("expanded", help_item["states"])
        self.assertEqual(nodes(help_item, role="menu"), [])


if __name__ == "__main__":
    unittest.main()
