#pragma once

#include <webkit/webkit.h>

namespace zarv::gtk {

// Gives the web engine the user's languages in their order (LANGUAGE, then the locale, as GLib
// lists them), whether or not their locales are installed: the Accept-Language header of every
// request, navigator.language, and, with the pages' script below, navigator.languages.
void use_user_languages(WebKitWebContext* web_context);

// The script that gives every frame of a page the whole list in navigator.languages.
void list_user_languages_for_pages(WebKitUserContentManager* scripts);

}  // namespace zarv::gtk
