"""The bare web engine, with no shell: a GTK window holding one web view, with GTK's high-contrast
theme set as the shell sets it. Prints the engine's version and whether the page matches
`(prefers-contrast: more)`, so that a test can tell the engine's part from the shell's."""

import sys

import gi
gi.require_version("Gtk", "4.0")
gi.require_version("WebKit", "6.0")
from gi.repository import Gtk, WebKit  # noqa: E402

QUERY = "matchMedia('(prefers-contrast: more)').matches"


def main():
    application = Gtk.Application()
    result = {}

    def on_activate(app):
        Gtk.Settings.get_default().set_property("gtk-theme-name", "HighContrast")
        window = Gtk.ApplicationWindow(application=app)
        view = WebKit.WebView()
        window.set_child(view)
        window.present()

        def on_evaluated(view, answer):
            result["more"] = view.evaluate_javascript_finish(answer).to_boolean()
            app.quit()

        def on_load(view, event):
            if event == WebKit.LoadEvent.FINISHED:
                view.evaluate_javascript(QUERY, -1, None, None, None, on_evaluated)
        view.connect("load-changed", on_load)
        view.load_html("<p>contrast</p>", "about:blank")

    application.connect("activate", on_activate)
    application.run([])
    version = ".".join(str(part) for part in (WebKit.get_major_version(),
                                              WebKit.get_minor_version(),
                                              WebKit.get_micro_version()))
    print(version, "more" if result.get("more") else "no-preference")
    return 0 if "more" in result else 1


if __name__ == "__main__":
    sys.exit(main())
