#include "app/components.hpp"

#include "bridge/page_scripts.hpp"

namespace zarv::app {
namespace {

class BuiltinComponent final : public Component {
 public:
  explicit BuiltinComponent(std::string_view name) : name_(name) {}
  std::string_view name() const override { return name_; }
  std::optional<std::string_view> page_script() const override {
    return bridge::component_page_script(name_);
  }

 private:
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

void ChannelDataQueue::park(std::uint32_t id, Body body) {
  std::lock_guard lock(mutex_);
  entries_.insert_or_assign(id, std::move(body));
}

std::optional<ChannelDataQueue::Body> ChannelDataQueue::take(std::uint32_t id) {
  std::lock_guard lock(mutex_);
  auto entry = entries_.find(id);
  if (entry == entries_.end()) return std::nullopt;
  Body body = std::move(entry->second);
  entries_.erase(entry);
  return body;
}

}  // namespace zarv::app
