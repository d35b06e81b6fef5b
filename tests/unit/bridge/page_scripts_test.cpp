/*
 * Checks the scripts that are put into a page: which ones there are, their order, and how values
 * are written into them. The ScriptList fixture renders the transport first and passes it to
 * build_script_list with the labels and component scripts, and each test changes the input before
 * calling build. The scripts are only compared as text and never run. The later tests call the
 * rendering functions without the fixture.
 */
#include "bridge/page_scripts.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace zarv::bridge {
namespace {

// Moves on by one character after a hit, so overlapping occurrences count too: "aa" is found twice
// in "aaa".
std::size_t count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (auto pos = text.find(part); pos != std::string_view::npos; pos = text.find(part, pos + 1)) {
    ++n;
  }
  return n;
}

std::string joined(const std::vector<InitScript>& list) {
  std::string text;
  for (const auto& script : list) text += script.text + "\n";
  return text;
}

// Must match the wrapper that build_script_list puts round component scripts character for
// character, since the tests compare whole texts.
std::string wrapped(std::string_view script) {
  return "(function () { " + std::string(script) + " })();";
}

// The list of a web view as the shell builds it: every built-in component in registration order,
// with the ones that have no script among them.
class ScriptList : public ::testing::Test {
 protected:
  // Z85 characters only, and shaped like a placeholder, which must not be rendered again.
  static constexpr std::string_view kKey = "Ab{{raw:core}}012345";

  void SetUp() override {
    auto rendered = render_invoke_transport(kKey);
    ASSERT_TRUE(rendered.ok()) << rendered.error().message;
    transport_ = std::move(rendered).value();
    // The two labels differ so that a mix-up between window and web view would show.
    input_.window_label = "win-1";
    input_.webview_label = "view/1:a_b";
    input_.invoke_transport = transport_;
    for (std::string_view name :
         {"path", "event", "window", "webview", "app", "resources", "image", "menu", "channel"}) {
      // Only four of the nine names have a script; the others give an empty optional and add
      // nothing to the list.
      if (auto script = component_page_script(name)) input_.component_scripts.push_back(*script);
    }
  }

  std::vector<InitScript> build() {
    auto list = build_script_list(input_);
    EXPECT_TRUE(list.ok()) << (list.ok() ? "" : list.error().message);
    // A failure is reported above and then yields an empty list, so callers have to check the size
    // or use at() before they index.
    return list.ok() ? std::move(list).value() : std::vector<InitScript>{};
  }

  std::string transport_;
  ScriptListInput input_;
};

TEST_F(ScriptList, RunsEveryScriptInOrderInTheMainFrameOnly) {
  input_.request_scripts = {"window.first = 1;", "window.second = 2;"};
  input_.zoom_hotkeys = true;
  auto list = build();
  // Five fixed scripts, four from components, two from the request and one for zoom make twelve.
  // The indexes below depend on it, hence ASSERT.
  ASSERT_EQ(list.size(), 12u);

  EXPECT_NE(list[0].text.find("window.webkit.messageHandlers.ipc"), std::string::npos);
  EXPECT_NE(list[0].text.find(R"(Object.defineProperty(window, "ipc")"), std::string::npos);
  EXPECT_NE(list[1].text.find(R"("isZarvShell")"), std::string::npos);
  EXPECT_NE(list[1].text.find(R"("__zarvBridge")"), std::string::npos);
  // The transport goes in as rendered, whereas the component scripts further down each get a
  // function wrapper.
  EXPECT_EQ(list[2].text, transport_);
  EXPECT_NE(list[3].text.find("currentWindow"), std::string::npos);
  EXPECT_NE(list[4].text.find("convertFileSrc"), std::string::npos);
  EXPECT_EQ(list[5].text, wrapped(*component_page_script("path")));
  EXPECT_EQ(list[6].text, wrapped(*component_page_script("event")));
  EXPECT_EQ(list[7].text, wrapped(*component_page_script("window")));
  EXPECT_EQ(list[8].text, wrapped(*component_page_script("webview")));
  EXPECT_EQ(list[9].text, "window.first = 1;");
  EXPECT_EQ(list[10].text, "window.second = 2;");
  EXPECT_NE(list[11].text.find("plugin:webview|set_webview_zoom"), std::string::npos);
  for (const auto& script : list) EXPECT_TRUE(script.main_frame_only);
}

TEST_F(ScriptList, CoreBundleIsOneWrapperWithItsPartsInOrder) {
  input_.freeze_prototype = true;
  // at() throws if build returned an empty list, where plain indexing would be undefined.
  const std::string bundle = build().at(4).text;
  // Finding the text at position 0 with a search limited to position 0 amounts to a starts-with
  // test.
  EXPECT_EQ(bundle.rfind("(function () {\n", 0), 0u);
  EXPECT_EQ(bundle.substr(bundle.size() - 6), "})();\n");
  const std::string_view parts[] = {
      "Object.freeze(Object.prototype);",
      R"(Object.defineProperty(window.__zarvBridge, "pattern")",
      R"(Object.defineProperty(window.__zarvBridge, "ipc")",
      R"(define("invoke", invoke))",
      R"("__internal_unstable_listeners_function_id__")",
  };
  std::size_t previous = 0;
  for (std::string_view part : parts) {
    std::size_t at = bundle.find(part);
    ASSERT_NE(at, std::string::npos) << part;
    // Compares the first occurrence of each part with that of the part before it, so the parts
    // must follow in this order.
    EXPECT_GE(at, previous) << part;
    previous = at;
  }
  EXPECT_NE(bundle.find(R"(freeze({"pattern":"brownfield"}))"), std::string::npos);
  EXPECT_EQ(bundle, render_core_bundle(true).value());
}

TEST_F(ScriptList, FreezesTheObjectPrototypeOnlyWhenAsked) {
  for (bool freeze : {false, true}) {
    input_.freeze_prototype = freeze;
    EXPECT_EQ(count(joined(build()), "Object.freeze(Object.prototype)"), freeze ? 1u : 0u);
  }
}

// Without zoom there are ten scripts: five fixed, four from components and one from the request.
// The hotkeys are added after the request script, which therefore keeps index 9.
TEST_F(ScriptList, AddsTheZoomHotkeysOnlyWhenEnabled) {
  input_.request_scripts = {"window.request = 1;"};
  for (bool zoom : {false, true}) {
    input_.zoom_hotkeys = zoom;
    auto list = build();
    ASSERT_EQ(list.size(), zoom ? 11u : 10u);
    EXPECT_EQ(list[9].text, "window.request = 1;");
    EXPECT_EQ(count(joined(list), "set_webview_zoom"), zoom ? 1u : 0u);
  }
  // zoom_hotkeys is still true from the last round of the loop, so the last script is the hotkey
  // one.
  EXPECT_NE(build().back().text.find("const osName = \"" + std::string(kOsName) + "\";"),
            std::string::npos);
}

// The key contains {{raw:core}}. If the finished transport went through the template step again,
// that part would be replaced and the key would no longer be found.
TEST_F(ScriptList, CarriesTheInvokeKeyOnceAsAClosureConstantOfTheTransport) {
  EXPECT_EQ(count(transport_, kKey), 1u);
  EXPECT_NE(transport_.find(R"(const invokeKey = "Ab{{raw:core}}012345";)"), std::string::npos);
  input_.zoom_hotkeys = true;
  input_.request_scripts = {"window.request = 1;"};
  EXPECT_EQ(count(joined(build()), kKey), 1u);
}

// Letters outside ASCII are written as they are, not as escapes.
TEST_F(ScriptList, WritesTheLabelsAsJsonStrings) {
  input_.window_label = "окно";
  const std::string metadata = build().at(3).text;
  EXPECT_NE(metadata.find(R"(currentWindow: Object.freeze({ label: "окно" }))"), std::string::npos);
  EXPECT_NE(metadata.find(R"(currentWebview: Object.freeze({ label: "view/1:a_b" }))"),
            std::string::npos);
}

// The byte c3 opens a two-byte UTF-8 sequence that never ends, so the label has no JSON form. Each
// label is spoiled in turn on a copy, with the other left valid.
TEST_F(ScriptList, FailsForALabelWithoutJsonText) {
  for (bool window : {true, false}) {
    ScriptListInput input = input_;
    (window ? input.window_label : input.webview_label) = "main\xc3";
    auto list = build_script_list(input);
    ASSERT_FALSE(list.ok());
    EXPECT_NE(list.error().message.find("not valid UTF-8"), std::string::npos);
  }
}

TEST(PageScripts, LeaveNoPlaceholderUnfilled) {
  ScriptListInput input;
  input.window_label = "main";
  input.webview_label = "main";
  // A key without braces is needed here, because the fixture's key would itself match the
  // placeholder pattern below.
  const std::string transport = render_invoke_transport("0123456789abcdefghij").value();
  input.invoke_transport = transport;
  input.freeze_prototype = true;
  input.zoom_hotkeys = true;
  for (std::string_view name : {"path", "event", "window", "webview"}) {
    input.component_scripts.push_back(*component_page_script(name));
  }
  const std::string text = joined(build_script_list(input).value());
  EXPECT_FALSE(std::regex_search(text, std::regex(R"(\{\{(raw:)?[a-z0-9_]+\}\})"))) << text;
  // The payload processor is part of the transport, not a script of its own.
  EXPECT_NE(transport.find("const processPayload = function (value)"), std::string::npos);
}

TEST(PageScripts, TransportFailsForAKeyWithoutJsonText) {
  // The byte ff never occurs in UTF-8.
  EXPECT_FALSE(render_invoke_transport("\xff").ok());
}

TEST(ComponentPageScripts, ExistForPathEventWindowAndWebviewOnly) {
  const auto path = component_page_script("path");
  ASSERT_TRUE(path);
  EXPECT_NE(path->find(R"({ sep: "/", delimiter: ":" })"), std::string_view::npos);
  EXPECT_NE(component_page_script("event")->find(R"("__zarvEventSupport")"),
            std::string_view::npos);
  const auto drag = component_page_script("window");
  EXPECT_NE(drag->find(R"("data-zarv-drag-region")"), std::string_view::npos);
  EXPECT_NE(drag->find(R"("plugin:window|start_dragging")"), std::string_view::npos);
  EXPECT_NE(drag->find(R"("plugin:window|internal_toggle_maximize")"), std::string_view::npos);
  EXPECT_NE(component_page_script("webview")->find(R"("plugin:webview|print")"),
            std::string_view::npos);
  // For these names the result is an empty optional, not an empty script, and an unknown name is
  // treated like a component that has none.
  for (std::string_view name : {"app", "resources", "image", "menu", "channel", "unknown"}) {
    EXPECT_FALSE(component_page_script(name)) << name;
  }
  // The texts live for the whole run: a second call gives the same storage.
  EXPECT_EQ(path->data(), component_page_script("path")->data());
}

}  // namespace
}  // namespace zarv::bridge
