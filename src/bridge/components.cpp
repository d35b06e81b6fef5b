/*
 * Builds components that can supply a page script but run no native commands: they inherit the
 * base's handle_command, which returns No, and the dispatcher then rejects the command as not
 * found.
 */
#include "bridge/components.hpp"

#include "bridge/page_scripts.hpp"

namespace zarv::bridge {
namespace {

class BuiltinComponent final : public Component {
 public:
  explicit BuiltinComponent(std::string_view name) : name_(name) {}
  std::string_view name() const override { return name_; }
  std::optional<std::string_view> page_script() const override {
    return component_page_script(name_);
  }

 private:
  // Does not own the name; the list below passes string literals, which last as long as the
  // program.
  std::string_view name_;
};

}  // namespace

std::vector<std::unique_ptr<Component>> builtin_components() {
  std::vector<std::unique_ptr<Component>> components;
  for (std::string_view name :
       {"path", "event", "window", "webview", "app", "resources", "image", "menu"}) {
    components.push_back(std::make_unique<BuiltinComponent>(name));
  }
  return components;
}

}  // namespace zarv::bridge
