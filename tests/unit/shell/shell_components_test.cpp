// Components an application registers of its own: they are offered the commands the access check
// lets through, after the built-in ones, and nothing else.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "access/authority.hpp"
#include "app/components.hpp"
#include "app/context.hpp"
#include "app/platform.hpp"
#include "app/shell.hpp"
#include "bridge/invoke_resolver.hpp"
#include "fake_menus.hpp"

namespace zarv::desktop {
namespace {

using testing::FakeMenus;

class FakeWindow final : public app::NativeWindow {
 public:
  explicit FakeWindow(std::vector<std::string>& scripts) : scripts_(scripts) {}
  void load_page() override {}
  void evaluate_script(const std::string& script) override { scripts_.push_back(script); }

 private:
  std::vector<std::string>& scripts_;
};

class FakePlatform final : public app::Platform {
 public:
  FakePlatform(FakeMenus& menus, std::vector<std::string>& scripts)
      : menus_(menus), scripts_(scripts) {}
  Result<std::unique_ptr<app::NativeWindow>> create_window(const app::WindowPlan&,
                                                           app::NativeWindow*) override {
    return std::unique_ptr<app::NativeWindow>(std::make_unique<FakeWindow>(scripts_));
  }
  int run() override { return 0; }
  void quit(int) override {}
  bool post(std::function<void()> task) override {
    task();
    return true;
  }
  desktop::MenuPlatform& menus() override { return menus_; }

 private:
  FakeMenus& menus_;
  std::vector<std::string>& scripts_;
};

class Greeter final : public app::Component {
 public:
  std::string_view name() const override { return "greeter"; }
  app::CommandHandled handle_command(std::string_view command, const bridge::InvokeRequest&,
                                     bridge::InvokeResolver& resolver) override {
    if (command != "hello") return app::CommandHandled::No;
    resolver.respond_json_text("\"hi\"");
    return app::CommandHandled::Yes;
  }
};

class ShellComponentsTest : public ::testing::Test {
 protected:
  // Starts a shell with the greeter, its `granted` commands granted to local pages of "main", and
  // returns the scripts that answer one message-port request for `cmd`.
  std::vector<std::string> answer(const std::string& cmd, std::vector<std::string> granted) {
    app::ShellBuilder builder = app::ShellBuilder::with_defaults();
    builder.default_menu = false;
    builder.own_components = [] {
      std::vector<std::unique_ptr<app::Component>> components;
      components.push_back(std::make_unique<Greeter>());
      return components;
    };
    std::string key = builder.invoke_key;
    app::Context context = app::build_context("https://terminal.example/");
    for (const std::string& command : granted) {
      context.permissions.allowed["plugin:greeter|" + command] = {
          access::CommandEntry{.context = access::LocalOrigin{},
                               .window_patterns = {"main"},
                               .webview_patterns = {},
                               .scope_id = std::nullopt}};
    }
    context.authority = std::move(access::AccessAuthority::build(context.permissions)).value();
    app::PlatformEvents* events = nullptr;
    auto shell =
        app::Shell::build(std::move(builder), std::move(context), {},
                          [this, &events](const app::Context&, app::PlatformEvents& given) {
                            events = &given;
                            return Result<std::unique_ptr<app::Platform>>(
                                std::make_unique<FakePlatform>(menus, scripts));
                          });
    EXPECT_TRUE(shell.ok());
    if (!shell.ok()) return {};
    events->on_launched();
    events->on_port_message("main", "https://terminal.example/index.html",
                            "{\"cmd\":\"" + cmd +
                                "\",\"callback\":1,\"error\":2,\"payload\":{},\"invokeKey\":\"" +
                                key + "\"}");
    return scripts;
  }

  FakeMenus menus;
  std::vector<std::string> scripts;
};

TEST_F(ShellComponentsTest, AGrantedCommandReachesTheApplicationsComponent) {
  EXPECT_EQ(answer("plugin:greeter|hello", {"hello"}),
            std::vector<std::string>{"window.__zarvBridge.runCallback(1, \"hi\")"});
}

TEST_F(ShellComponentsTest, WithoutAGrantTheComponentIsNeverAsked) {
  EXPECT_EQ(answer("plugin:greeter|hello", {}),
            std::vector<std::string>{"window.__zarvBridge.runCallback(2, \"Command "
                                     "plugin:greeter|hello not allowed by ACL\")"});
}

TEST_F(ShellComponentsTest, AGrantCoversItsOwnCommandOnly) {
  EXPECT_EQ(answer("plugin:greeter|bye", {"hello"}),
            std::vector<std::string>{"window.__zarvBridge.runCallback(2, \"Command "
                                     "plugin:greeter|bye not allowed by ACL\")"});
}

TEST_F(ShellComponentsTest, AGrantedCommandTheComponentDoesNotKnowIsNotFound) {
  EXPECT_EQ(
      answer("plugin:greeter|bye", {"bye"}),
      std::vector<std::string>{"window.__zarvBridge.runCallback(2, \"Command bye not found\")"});
}

}  // namespace
}  // namespace zarv::desktop
