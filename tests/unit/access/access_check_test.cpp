/*
 * Checks how a command string is split into its target, and how a request is admitted or refused
 * by its origin, window label and webview label. The tests fill a ResolvedPermissions table by
 * hand, compile it with AccessAuthority::build, and pass the result to check_access or ask
 * resolve_access directly. The fixture compiles its table anew for each test that uses it, so no
 * state passes between them. Refusals and build errors are compared by exact message, so a change
 * of wording breaks these tests.
 */
#include <gtest/gtest.h>

#include <boost/url/parse.hpp>

#include "access/access_check.hpp"
#include "access/authority.hpp"

namespace zarv::access {
namespace {

// The text must be an absolute URI with a scheme, because the parse result is dereferenced without
// a check. Building a url from the parsed view copies the characters, so the page does not depend
// on the text afterwards.
RemotePage remote(std::string_view text) {
  return RemotePage{boost::urls::url(*boost::urls::parse_uri(text))};
}

// An empty pattern list matches no label rather than all of them, so leaving out the webviews
// makes an entry that applies by window alone.
CommandEntry local_entry(std::vector<std::string> windows, std::vector<std::string> webviews = {}) {
  return CommandEntry{LocalOrigin{}, std::move(windows), std::move(webviews), std::nullopt};
}

// Uses EXPECT because the ASSERT macros of gtest return without a value and cannot stand in a
// function that returns a pointer.
std::unique_ptr<AccessAuthority> authority_of(ResolvedPermissions table) {
  auto built = AccessAuthority::build(std::move(table));
  EXPECT_TRUE(built.ok()) << built.error().message;
  return std::move(built).value();
}

// The component runs from "plugin:" to the first bar and the command from there to the next bar,
// so "plugin:a|b|c" gives "a" and "b" and drops the rest. A missing part comes out empty and the
// target stays a component command. The prefix is case-sensitive, which makes
// "Plugin:window|set_title" an application command under its whole text.
TEST(SplitCommand, SplitsComponentCommandsAtTheBars) {
  struct Case {
    const char* cmd;
    const char* component;  // null for an application command
    const char* command;
  } cases[] = {
      {"plugin:window|set_title", "window", "set_title"},
      {"plugin:window", "window", ""},
      {"plugin:window|", "window", ""},
      {"plugin:a|b|c", "a", "b"},
      {"plugin:|x", "", "x"},
      {"plugin:", "", ""},
      {"Plugin:window|set_title", nullptr, "Plugin:window|set_title"},
      {"greet", nullptr, "greet"},
      {"", nullptr, ""},
  };
  for (const auto& c : cases) {
    auto target = split_command(c.cmd);
    if (c.component) {
      // The pointer is null when the variant holds the other kind of target, so the assertion must
      // come before the fields are read.
      auto* command = std::get_if<ComponentCommand>(&target);
      ASSERT_NE(command, nullptr) << c.cmd;
      EXPECT_EQ(command->component, c.component) << c.cmd;
      EXPECT_EQ(command->command, c.command) << c.cmd;
    } else {
      auto* command = std::get_if<AppCommand>(&target);
      ASSERT_NE(command, nullptr) << c.cmd;
      EXPECT_EQ(command->name, c.command);
    }
  }
}

// "Plugin:window|set_title" counts as a bare name because of its capital letter, so it follows the
// same rule as "greet": admitted from a local page, refused from a remote one.
TEST(AccessCheck, TheEmptyTableRefusesAllButLocalBareNamesAndTheChannelFetch) {
  auto authority = authority_of({});
  WindowHandle main("main");
  struct Case {
    const char* cmd;
    bool remote;
    bool admitted;
  } cases[] = {
      {"plugin:window|set_title", false, false},
      {"plugin:window|start_dragging", false, false},
      {"plugin:webview|print", false, false},
      {"plugin:window", false, false},
      {"plugin:nonexistent|anything", false, false},
      {"plugin:channel|other", false, false},
      {"plugin:channel|fetch", false, true},
      {"plugin:channel|fetch", true, true},
      {"plugin:channel|fetch|", false, false},  // the exemption is for the exact string only
      {"greet", false, true},
      {"greet", true, false},
      {"Plugin:window|set_title", false, true},
      {"Plugin:window|set_title", true, false},
  };
  for (const auto& c : cases) {
    RequestOrigin origin = LocalPage{};
    if (c.remote) origin = remote("https://elsewhere.example/");
    auto admission = check_access(*authority, main, "main", c.cmd, origin);
    EXPECT_EQ(admission.ok(), c.admitted) << c.cmd << (c.remote ? " (remote)" : "");
    if (!admission.ok()) {
      EXPECT_EQ(admission.error().message, "Command " + std::string(c.cmd) + " not allowed by ACL");
    } else {
      // These admissions rest on no table entry, and that shows as an unset value rather than an
      // empty list.
      EXPECT_FALSE(admission.value().grants.has_value());
    }
  }
}

// With has_app_acl set, bare names are looked up in the table as well: "greet" has an entry for
// this window, "other" has none. The channel fetch still passes without an entry.
TEST(AccessCheck, TheOwnCommandsFlagRequiresAGrantForBareNames) {
  ResolvedPermissions table;
  table.has_app_acl = true;
  table.allowed["greet"] = {local_entry({"main"})};
  auto authority = authority_of(std::move(table));
  WindowHandle main("main");

  EXPECT_TRUE(check_access(*authority, main, "main", "greet", LocalPage{}).ok());
  auto refused = check_access(*authority, main, "main", "other", LocalPage{});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "Command other not allowed by ACL");
  EXPECT_TRUE(check_access(*authority, main, "main", "plugin:channel|fetch", LocalPage{}).ok());
}

class GrantTable : public ::testing::Test {
 protected:
  GrantTable() {
    ResolvedPermissions table;
    // Entries under one key are alternatives, and one match is enough. The first goes by window
    // for local pages, the second by webview for remote ones; its scope id 7 lets a test recognise
    // it in a result.
    table.allowed["plugin:window|set_title"] = {
        local_entry({"main", "tool-*"}),
        CommandEntry{RemoteOrigin{"https://*.partner.example"}, {}, {"viewer?"}, 7},
    };
    // The grant covers every window, so a refusal for "locked" can come only from the denied entry
    // under the same key.
    table.allowed["plugin:window|close"] = {local_entry({"*"})};
    table.denied["plugin:window|close"] = {local_entry({"locked"})};
    table.allowed["plugin:webview|print"] = {local_entry({}, {"printable"})};
    authority_ = authority_of(std::move(table));
  }

  Result<Admission> check(std::string_view window_label, std::string_view webview_label,
                          std::string_view cmd, const RequestOrigin& origin) {
    WindowHandle window{std::string(window_label)};
    return check_access(*authority_, window, webview_label, cmd, origin);
  }

  std::unique_ptr<AccessAuthority> authority_;
};

TEST_F(GrantTable, AMatchingGrantLetsTheRequestThrough) {
  auto admission = check("main", "main", "plugin:window|set_title", LocalPage{});
  ASSERT_TRUE(admission.ok());
  ASSERT_TRUE(admission.value().grants.has_value());
  // Only the local entry applies here; the remote one under the same key must be left out of the
  // result.
  ASSERT_EQ(admission.value().grants->size(), 1u);
  auto* target = std::get_if<ComponentCommand>(&admission.value().target);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->component, "window");
  EXPECT_EQ(target->command, "set_title");
}

// "tool-*" needs the hyphen, so "tool-1" passes and "tool" does not. "viewer?" takes exactly one
// more character, which rules out "viewer12". The URL pattern needs a subdomain and must match the
// host to its end, yet it leaves the path open, so "/page" passes.
TEST_F(GrantTable, EntriesApplyByOriginAndLabels) {
  struct Case {
    const char* window;
    const char* webview;
    const char* cmd;
    const char* remote_url;  // null for a local page
    bool admitted;
  } cases[] = {
      {"tool-1", "tool-1", "plugin:window|set_title", nullptr, true},
      {"tool", "tool", "plugin:window|set_title", nullptr, false},
      {"other", "other", "plugin:window|set_title", nullptr, false},
      // the remote entry names web views only, and a pattern on the page URL
      {"x", "viewer1", "plugin:window|set_title", "https://a.partner.example/page", true},
      {"x", "viewer12", "plugin:window|set_title", "https://a.partner.example/page", false},
      {"x", "viewer1", "plugin:window|set_title", "https://partner.example/", false},
      {"x", "viewer1", "plugin:window|set_title", "https://a.partner.example.evil/", false},
      {"x", "viewer1", "plugin:window|set_title", nullptr, false},
      // a local grant is no grant for a remote page of the same labels
      {"main", "main", "plugin:window|set_title", "https://a.partner.example/", false},
      // a webview pattern alone is enough
      {"any", "printable", "plugin:webview|print", nullptr, true},
      {"printable", "any", "plugin:webview|print", nullptr, false},
      // keys are compared byte for byte
      {"main", "main", "plugin:window|Set_title", nullptr, false},
      {"main", "main", "plugin:Window|set_title", nullptr, false},
  };
  for (const auto& c : cases) {
    RequestOrigin origin = LocalPage{};
    if (c.remote_url) origin = remote(c.remote_url);
    EXPECT_EQ(check(c.window, c.webview, c.cmd, origin).ok(), c.admitted)
        << c.window << " " << c.webview << " " << c.cmd << " "
        << (c.remote_url ? c.remote_url : "");
  }
}

TEST_F(GrantTable, ADeniedEntryWinsOverAGrant) {
  EXPECT_TRUE(check("main", "main", "plugin:window|close", LocalPage{}).ok());
  auto refused = check("locked", "main", "plugin:window|close", LocalPage{});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "Command plugin:window|close not allowed by ACL");
  // A denial comes back as no value, just as when no entry matches.
  EXPECT_FALSE(authority_->resolve_access("plugin:window|close", "locked", "main", LocalPage{}));
}

TEST_F(GrantTable, ResolveGivesCopiesOfTheApplicableEntriesOnly) {
  auto grants = authority_->resolve_access("plugin:window|set_title", "x", "viewer9",
                                           remote("https://b.partner.example/"));
  ASSERT_TRUE(grants.has_value());
  ASSERT_EQ(grants->size(), 1u);
  // The scope id shows that the remote entry was chosen, matched by "viewer9" although window "x"
  // fits no pattern.
  EXPECT_EQ((*grants)[0].scope_id, 7u);
  EXPECT_FALSE(authority_->resolve_access("plugin:window|set_title", "x", "y", LocalPage{}));
}

// Calls check_access directly because the fixture's helper makes a window handle that is gone when
// it returns, and this test has to lock the same window afterwards.
TEST_F(GrantTable, TheCheckLeavesBothLocksFree) {
  WindowHandle window("main");
  ASSERT_TRUE(
      check_access(*authority_, window, "main", "plugin:window|set_title", LocalPage{}).ok());
  // Both would deadlock here if the check had kept either.
  auto authority_lock = authority_->lock();
  auto window_lock = window.lock();
  EXPECT_EQ(window_lock.label(), "main");
}

// URL patterns of denied entries are compiled during the build too, so one bad pattern fails the
// whole table instead of leaving a denial that never applies.
TEST(AccessAuthority, RefusesToBuildFromAnEntryWithABadUrlPattern) {
  ResolvedPermissions table;
  table.denied["plugin:window|close"] = {
      CommandEntry{RemoteOrigin{"not a pattern"}, {"*"}, {}, {}}};
  auto built = AccessAuthority::build(std::move(table));
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error().message, "invalid remote URL pattern `not a pattern`: missing scheme");
}

}  // namespace
}  // namespace zarv::access
