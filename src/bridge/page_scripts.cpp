/*
 * Assembles the JavaScript that a web view runs at document start. Templates are filled with JSON
 * values and with raw script text, and build_script_list puts the results in run order, copying
 * each one so that the list owns its text. A template that fails to render ends the build with its
 * error, so no partial list is returned.
 */
#include "bridge/page_scripts.hpp"

#include <boost/json/value.hpp>

#include "bridge/page_script_text.hpp"
#include "bridge/script_template.hpp"

namespace zarv::bridge {
namespace {

InitScript main_frame(std::string text) {
  return InitScript{std::move(text), true};
}

// The function wrapper gives each component script its own scope, so its var and function
// declarations do not become globals that clash with another script's.
std::string wrap_component_script(std::string_view script) {
  std::string text = "(function () { ";
  text.append(script);
  text.append(" })();");
  return text;
}

// Rendered on the first call and then kept in a static, which lets component_page_script hand out
// a view of it that stays valid.
const std::string& path_script() {
  // Fixed values that always have a JSON text, so rendering cannot fail.
  static const std::string text =
      render_template(script_text::path_constants,
                      TemplateArgs{.values = {{"sep", "/"}, {"delimiter", ":"}}, .raw = {}})
          .value();
  return text;
}

}  // namespace

Result<std::string> render_invoke_transport(std::string_view invoke_key) {
  return render_template(
      script_text::invoke_transport,
      TemplateArgs{.values = {{"invoke_key", boost::json::string(invoke_key)}},
                   .raw = {{"payload_processor", std::string(script_text::payload_processor)}}});
}

Result<std::string> render_core_bundle(bool freeze_prototype) {
  boost::json::object pattern;
  pattern["pattern"] = "brownfield";
  // The pattern script is a template of its own: it is rendered first, and its finished text then
  // goes into the bundle as raw script.
  auto pattern_script = render_template(script_text::pattern,
                                        TemplateArgs{.values = {{"pattern", pattern}}, .raw = {}});
  if (!pattern_script) return pattern_script.error();
  return render_template(
      script_text::core_bundle,
      TemplateArgs{
          .values = {},
          .raw = {{"freeze_prototype", freeze_prototype ? "Object.freeze(Object.prototype);" : ""},
                  {"pattern", std::move(pattern_script).value()},
                  {"ipc_router", std::string(script_text::ipc_router)},
                  {"core", std::string(script_text::core)},
                  {"event_init", std::string(script_text::event_init)}}});
}

// Names are matched exactly, including case; any other name gives nothing, which differs from a
// component with an empty script.
std::optional<std::string_view> component_page_script(std::string_view component_name) {
  if (component_name == "path") return path_script();
  if (component_name == "event") return script_text::event_support;
  if (component_name == "window") return script_text::drag_regions;
  if (component_name == "webview") return script_text::print;
  return std::nullopt;
}

Result<std::vector<InitScript>> build_script_list(const ScriptListInput& input) {
  // The two renders that every list needs come first, so their failure is returned before any
  // script is copied.
  auto metadata = render_template(
      script_text::metadata,
      TemplateArgs{.values = {{"window_label", boost::json::string(input.window_label)},
                              {"webview_label", boost::json::string(input.webview_label)}},
                   .raw = {}});
  if (!metadata) return metadata.error();
  auto core_bundle = render_core_bundle(input.freeze_prototype);
  if (!core_bundle) return core_bundle.error();

  // Position in this vector is the run order, so moving a push_back changes what a script finds
  // already set up when it starts.
  std::vector<InitScript> list;
  list.push_back(main_frame(std::string(script_text::message_port)));
  list.push_back(main_frame(std::string(script_text::presence)));
  // The key is already in this text, so it is copied as it stands and not rendered again for each
  // web view.
  list.push_back(main_frame(std::string(input.invoke_transport)));
  list.push_back(main_frame(std::move(metadata).value()));
  list.push_back(main_frame(std::move(core_bundle).value()));
  for (std::string_view script : input.component_scripts) {
    list.push_back(main_frame(wrap_component_script(script)));
  }
  for (const std::string& script : input.request_scripts) list.push_back(main_frame(script));
  if (input.zoom_hotkeys) {
    // Rendered only when the hotkeys are on; a failure here discards the whole list built so far.
    auto zoom = render_template(
        script_text::zoom_hotkeys,
        TemplateArgs{.values = {{"os_name", boost::json::string(kOsName)}}, .raw = {}});
    if (!zoom) return zoom.error();
    list.push_back(main_frame(std::move(zoom).value()));
  }
  return list;
}

}  // namespace zarv::bridge
