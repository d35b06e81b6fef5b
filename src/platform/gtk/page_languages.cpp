/*
 * Derives one list of language tags from GLib's language names and gives it to both the engine and
 * the pages, so that the two agree. user_languages builds the list on first use and keeps it for
 * the life of the process, so a later change of locale is not seen.
 */
#include "platform/gtk/page_languages.hpp"

#include <boost/json/array.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "bridge/script_template.hpp"
#include "desktop/language_tags.hpp"
#include "platform/gtk/platform_script_text.hpp"
#include "platform/gtk/user_scripts.hpp"

namespace zarv::gtk {
namespace {

const std::vector<std::string>& user_languages() {
  static const std::vector<std::string> tags = [] {
    std::vector<std::string_view> names;
    for (const char* const* name = g_get_language_names(); *name; ++name) names.emplace_back(*name);
    return desktop::language_tags(names);
  }();
  return tags;
}

}  // namespace

void use_user_languages(WebKitWebContext* web_context) {
  // These pointers borrow from the static tags, so they stay valid through the call; the null
  // added below marks the end of the list.
  std::vector<const char*> languages;
  for (const std::string& tag : user_languages()) languages.push_back(tag.c_str());
  languages.push_back(nullptr);
  webkit_web_context_set_preferred_languages(web_context, languages.data());
}

void list_user_languages_for_pages(WebKitUserContentManager* scripts) {
  // Rendered once, then added unchanged to each manager passed in.
  static const std::string text = [] {
    boost::json::array languages;
    for (const std::string& tag : user_languages()) languages.emplace_back(tag);
    bridge::TemplateArgs args;
    args.values.emplace("languages", std::move(languages));
    // Tags are plain ASCII, so the script always renders.
    return bridge::render_template(script_text::navigator_languages, args).value();
  }();
  add_document_start_script(scripts, text.c_str(), Frames::All);
}

}  // namespace zarv::gtk
