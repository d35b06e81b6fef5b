// Components an application registers of its own: they are offered the commands the access check
// lets through, after the built-in ones, and nothing else.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "access/authority.hpp"
#include "app/app_context.hpp"
#include "app/shell.hpp"
#include "bridge/components.hpp"
#include "bridge/invoke_resolver.hpp"
#include "fake_menus.hpp"
#include "fake_platform.hpp"

namespace zarv::app {
namespace {

using desktop::testing::FakeMenus;
using testing::FakePlatform;
using testing::PlatformLog;

class Greeter final : public bridge::Component {
 public:
  std::string_view name() const override { return "greeter"; }
  bridge::CommandHandled handle_command(std::string_view command, const bridge::InvokeRequest&,
                                        bridge::InvokeResolver& resolver) override {
    // The command arrives without its "plugin:greeter|" prefix. After a No the shell itself
    // answers that the command was not found.
    if (command != "hello") return bridge::CommandHandled::No;
    // The text is already JSON, so the quotes belong to it and reach the page's callback as a
    // string literal.
    resolver.respond_json_text("\"hi\"");
    return bridge::CommandHandled::Yes;
  }
};

class ShellComponentsTest : public ::testing::Test {
 protected:
  // Starts a shell with the greeter, its `granted` commands granted to local pages of "main", and
  // returns the scripts that answer one message-port request for `cmd`.
  std::vector<std::string> answer(const std::string& cmd, const std::vector<std::string>& granted) {
    ShellOptions options = ShellOptions::with_defaults();
    options.default_menu = false;
    options.own_components = [] {
      std::vector<std::unique_ptr<bridge::Component>> components;
      components.push_back(std::make_unique<Greeter>());
      return components;
    };
    // Copied before options is moved into the shell, because the request below has to repeat it.
    std::string key = options.invoke_key;
    AppContext context = build_context("https://terminal.example/");
    access::ResolvedPermissions permissions;
    for (const std::string& command : granted) {
      // Permissions are keyed by the full command name, prefix included. With nothing granted the
      // table stays empty.
      permissions.allowed["plugin:greeter|" + command] = {
          access::CommandEntry{.context = access::LocalOrigin{},
                               .window_patterns = {"main"},
                               .webview_patterns = {},
                               .scope_id = std::nullopt}};
    }
    context.authority = std::move(access::AccessAuthority::build(std::move(permissions))).value();
    // The factory fills this in while the shell is built. It points at the shell's events, so it
    // is used only while the shell lives.
    PlatformEvents* events = nullptr;
    auto shell = Shell::build(std::move(options), std::move(context),
                              FakePlatform::factory(menus, platform, &events));
    EXPECT_TRUE(shell.ok());
    // EXPECT_TRUE does not leave the function, and ASSERT_TRUE cannot be used in one that returns
    // a value, so a failed build returns here before events is used.
    if (!shell.ok()) return {};
    events->on_launched();
    // Callback 1 takes a result and 2 an error, so the number in the returned script tells how the
    // request ended. cmd is pasted in as it stands and must need no JSON escaping.
    events->on_port_message("main", "https://terminal.example/index.html",
                            "{\"cmd\":\"" + cmd +
                                "\",\"callback\":1,\"error\":2,\"payload\":{},\"invokeKey\":\"" +
                                key + "\"}",
                            nullptr);
    return platform.scripts;
  }

  // The fake platform and its windows keep references to these two, so they must outlive the
  // shell, which is local to answer().
  FakeMenus menus;
  PlatformLog platform;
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

// The greeter does not know bye either, so the wording matters: "not allowed" shows that the
// access check refused it, where reaching the greeter would have ended in "not found".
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
}  // namespace zarv::app
