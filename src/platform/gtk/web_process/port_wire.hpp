#pragma once

// What the shell and its web-process extension send each other for window.ipc: both ways one
// string in a user message of this name (a string costs the engine far less than a tuple). The
// post is the document's URL, a line feed and the page's text; the answer is a kind, the callback
// id in decimal for the kinds that have one, a space and the text.
#include <glib.h>

#include <string>

namespace zarv::port_wire {

inline constexpr char kMessageName[] = "zarv-ipc";

// A string variant made of the text as it is, without a copy, which it frees with its last
// reference; the text must be valid UTF-8 and end with its NUL.
inline GVariant* owned_string_variant(std::string* text) {
  return g_variant_new_from_data(
      G_VARIANT_TYPE_STRING, text->data(), text->size(), TRUE,
      [](gpointer data) { delete static_cast<std::string*>(data); }, text);
}

}  // namespace zarv::port_wire
