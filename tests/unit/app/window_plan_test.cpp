/*
 * Turns window records into plans, with label lookups and a base URL supplied by the fixture. A
 * record is either refused with a message or gives the label, the URL to load and the window's
 * origin. Planning also has an effect on disk: it creates the record's data directory.
 */
#include "app/window_plan.hpp"

#include <gtest/gtest.h>

#include <boost/url/parse.hpp>
#include <filesystem>
#include <fstream>
#include <set>

#include "config/label.hpp"

namespace zarv::app {
namespace {

class WindowPlanTest : public ::testing::Test {
 protected:
  Result<WindowPlan> plan(const WindowConfig& record) {
    return plan_window(record, base_, labels_);
  }

  boost::urls::url base_{*boost::urls::parse_uri("https://terminal.halvex.io/")};
  // The transparent comparator lets contains take a string_view without building a string.
  std::set<std::string, std::less<>> windows_{"existing"};
  // "view-only" is a webview without a window, which separates the two "already exists" messages.
  std::set<std::string, std::less<>> webviews_{"existing", "view-only"};
  // The lambdas capture the fixture and read the sets at the time of the call, so a test could
  // still change the sets before planning.
  LabelLookup labels_{[this](std::string_view l) { return windows_.contains(l); },
                      [this](std::string_view l) { return webviews_.contains(l); }};
};

TEST_F(WindowPlanTest, TheMainWindowLoadsTheFrontendOriginItself) {
  auto main = plan(main_window_config());
  ASSERT_TRUE(main.ok());
  EXPECT_EQ(main.value().label, "main");
  EXPECT_EQ(main.value().url, "https://terminal.halvex.io/");
  EXPECT_EQ(main.value().window_origin, "https://terminal.halvex.io");
}

TEST_F(WindowPlanTest, RefusesARecordWithTheMessageOfTheFirstFault) {
  // Starts from the valid main record and changes one field, so each row holds a single fault.
  auto with = [](auto change) {
    WindowConfig record = main_window_config();
    change(record);
    return record;
  };
  struct Case {
    WindowConfig record;
    std::string message;
  } cases[] = {
      {with([](auto& r) { r.label = "main window"; }), std::string(kInvalidLabelMessage)},
      {with([](auto& r) { r.label = "existing"; }),
       "a window with label `existing` already exists"},
      {with([](auto& r) { r.label = "view-only"; }),
       "a webview with label `view-only` already exists"},
      {with([](auto& r) { r.parent = "nowhere"; }), "window not found"},
      {with([](auto& r) { r.proxy_url = *boost::urls::parse_uri("https://proxy.test:8080"); }),
       "Invalid proxy url"},
      {with([](auto& r) { r.url = AppPath{"bad path.html"}; }), "invalid url `bad path.html`: "},
  };
  for (const auto& c : cases) {
    auto result = plan(c.record);
    ASSERT_FALSE(result.ok()) << c.message;
    // Compares only as many characters as the row gives, so the last row can leave out the reason
    // after the colon.
    EXPECT_EQ(result.error().message.substr(0, c.message.size()), c.message);
  }
}

TEST_F(WindowPlanTest, AcceptsAKnownParentAndTheTwoProxySchemes) {
  WindowConfig record = main_window_config();
  record.label = "child";
  record.parent = "existing";
  record.url = AppPath{"about.html"};
  // Both schemes pass here, while the "https" proxy in the table above is refused.
  for (const char* proxy : {"http://proxy.test:3128", "socks5://127.0.0.1:1080"}) {
    record.proxy_url = *boost::urls::parse_uri(proxy);
    auto result = plan(record);
    ASSERT_TRUE(result.ok()) << proxy;
    EXPECT_EQ(result.value().url, "https://terminal.halvex.io/about.html");
  }
}

TEST_F(WindowPlanTest, CreatesTheDataDirectoryBeforeAnythingIsBuilt) {
  auto root = std::filesystem::temp_directory_path() /
              ("zarv-plan-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // An earlier run may have left the directory, and then the check below would prove nothing.
  std::filesystem::remove_all(root);
  WindowConfig record = main_window_config();
  record.data_directory = root / "a" / "b";
  // Nothing but the plan is made here, so the directory must come from planning itself. Both
  // missing levels, "a" and "b", are created.
  ASSERT_TRUE(plan(record).ok());
  EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "b"));

  // A file where the directory should be makes creation fail.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  { std::ofstream(root / "file") << "x"; }
  record.data_directory = root / "file" / "sub";
  auto blocked = plan(record);
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error().message.rfind("failed to create data directory", 0), 0u);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace zarv::app
