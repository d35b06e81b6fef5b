/*
 * Sends requests into a Dispatcher through both of its entrances, the custom scheme and the script
 * message port, and checks what the page would get back. Harness owns all that the dispatcher
 * refers to and queues the tasks it posts, so an answer appears only once run_main_loop has run
 * them. The helpers build requests that are valid apart from the part a test changes. The tests
 * follow a command through the key check, the permission check, the component lookup and the
 * answer, including one that a worker thread gives.
 */
#include "bridge/dispatcher.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <thread>

#include <boost/json/parse.hpp>
#include <boost/url/parse.hpp>

#include "bridge/channel_component.hpp"
#include "bridge/invoke_resolver.hpp"
#include "bridge/protocol_names.hpp"
#include "bridge/request_parser.hpp"
#include "bridge/task_runtime.hpp"

namespace zarv::bridge {
namespace {

// port_message pastes this into JSON without escaping, so it must hold no quote, backslash or
// control character.
constexpr const char* kKey = "Q!b7x.0z#Aa9&Lm4v^Ws";
// Shares its origin with the application URL the harness gives the dispatcher, which is what makes
// a page from here local.
constexpr const char* kLocalPage = "https://terminal.halvex.io";
constexpr const char* kRemotePage = "https://elsewhere.example";

// A component whose one command finishes on a worker thread.
class WorkerComponent final : public Component {
 public:
  explicit WorkerComponent(TaskRuntime& runtime) : runtime_(runtime) {}
  std::string_view name() const override { return "worker"; }
  CommandHandled handle_command(std::string_view command, const InvokeRequest&,
                                InvokeResolver& resolver) override {
    if (command != "slow") return CommandHandled::No;
    // The lambda takes its own copy of the resolver, because the parameter is a reference that may
    // be gone by the time the worker runs.
    runtime_.spawn([resolver]() mutable {
      resolver.respond(boost::json::value{{"thread", "worker"}});
    });
    // Yes means the command was taken on, not that it was answered: the worker may still be
    // running.
    return CommandHandled::Yes;
  }

 private:
  // Harness builds this component in its constructor body, when its runtime_ member already
  // exists.
  TaskRuntime& runtime_;
};

// A dispatcher over the shell's components and a table, with a main loop the test turns by hand.
class Harness {
 public:
  // With the default empty table nothing is granted, so the tests that want a component command to
  // get past the permission check pass their own.
  explicit Harness(access::ResolvedPermissions table = {})
      : authority_(std::move(access::AccessAuthority::build(std::move(table))).value()),
        dispatcher_(kKey, boost::urls::url(*boost::urls::parse_uri("https://terminal.halvex.io/")),
                    *authority_, components_, [this](std::function<void()> task) {
                      // Workers post from their own threads while the test thread empties the
                      // queue, hence the lock.
                      std::lock_guard lock(mutex_);
                      posted_.push_back(std::move(task));
                      // The queue takes every task, so the dispatcher is never told that posting
                      // failed.
                      return true;
                    }) {
    // The dispatcher was constructed with components_ while it was still empty. Filling it here
    // works because the dispatcher looks at this same vector when a command arrives.
    components_ = builtin_components();
    components_.push_back(std::make_unique<WorkerComponent>(runtime_));
    components_.push_back(std::make_unique<ChannelComponent>(queue_));
  }

  // Runs what was handed to the main loop so far.
  void run_main_loop() {
    // The tasks are moved out under the lock and run without it. A task that posts another would
    // otherwise block on mutex_, which is not recursive; what it posts waits for the next turn.
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(posted_);
    }
    for (auto& task : tasks) task();
  }

  // Returns nothing if no answer came by the end of a single turn of the loop. The callback writes
  // into a local variable, so use this only for commands that cannot answer later, which rules out
  // the worker's command.
  std::optional<HttpResponse> scheme(HttpRequest request, bool webview_found = true) {
    std::optional<HttpResponse> answer;
    dispatcher_.handle_scheme_request(webview_found ? &main_ : nullptr, std::move(request),
                                      [&answer](HttpResponse response) {
                                        // A second answer would silently replace the first, so it
                                        // is reported here.
                                        EXPECT_FALSE(answer.has_value()) << "answered twice";
                                        answer = std::move(response);
                                      });
    run_main_loop();
    return answer;
  }

  // Returns the scripts the page would be made to evaluate, in order. As in scheme, the callback
  // refers to a local, so the answer has to come within the one turn. The document is the address
  // of the page or frame that posted the message.
  std::vector<std::string> port(std::string_view message, std::string_view document = kLocalPage,
                                bool webview_found = true) {
    std::vector<std::string> scripts;
    dispatcher_.handle_script_message(webview_found ? &main_ : nullptr, document, message,
                                      evaluating_port_responder([&scripts](std::string script) {
                                        scripts.push_back(std::move(script));
                                      }));
    run_main_loop();
    return scripts;
  }

  ChannelDataQueue& queue() { return queue_; }
  Dispatcher& dispatcher() { return dispatcher_; }
  const WebviewRef& main_webview() const { return main_; }

 private:
  // Members are built from top to bottom and destroyed in reverse. ChannelComponent refers to this
  // queue, so the queue comes before components_ and outlives it.
  ChannelDataQueue queue_;
  std::vector<std::unique_ptr<Component>> components_;
  // The dispatcher gets a reference to the object held here, so this must be initialised before
  // dispatcher_.
  std::unique_ptr<access::AccessAuthority> authority_;
  // The label is the one the tests' permission entries name; with another label those grants would
  // not match.
  WebviewRef main_{"main", std::make_shared<access::WindowHandle>("main")};
  // Guards posted_.
  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
  // Comes after everything its constructor arguments and its posting callback refer to.
  Dispatcher dispatcher_;
  // Last, so that its workers are done before anything they answer into goes.
  TaskRuntime runtime_;
};

// An invoke POST as the page's transport sends it.
HttpRequest post(std::string_view encoded_cmd, std::string origin = kLocalPage,
                 std::string key = kKey) {
  HttpRequest request;
  request.method = "POST";
  // The command is the path and must arrive percent-encoded: plugin%3Awindow%7Cset_title is read
  // back as plugin:window|set_title.
  request.uri = "ipc://localhost/" + std::string(encoded_cmd);
  request.headers = {{"Content-Type", "application/json"},
                     {"Origin", std::move(origin)},
                     {"Zarv-Callback", "1"},
                     {"Zarv-Error", "2"},
                     {"Zarv-Invoke-Key", std::move(key)}};
  request.body = to_bytes("{}");
  return request;
}

std::string text_of(const HttpResponse& response) {
  return std::string(response.body.begin(), response.body.end());
}

// The message of an error answer; fails the test for any other answer.
std::string error_message(const std::optional<HttpResponse>& response) {
  // A missing answer becomes a text that no test expects, so the comparison fails legibly instead
  // of reading an empty optional.
  if (!response) return "<no answer>";
  // A failed command still travels with status 200; the Zarv-Response header is what tells it from
  // a success.
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(find_header(response->headers, "Zarv-Response"), "error");
  EXPECT_EQ(find_header(response->headers, "Content-Type"), "application/json");
  // The body must be a JSON string. For any other JSON the parse or as_string throws, which also
  // fails the test.
  return std::string(boost::json::parse(text_of(*response)).as_string());
}

// Checked on successes and on refusals alike. A page on another origin can read Zarv-Response only
// if the answer exposes it, and without the first header it could not read the answer at all.
void expect_cross_origin_headers(const HttpResponse& response) {
  EXPECT_EQ(find_header(response.headers, "Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(find_header(response.headers, "Access-Control-Expose-Headers"), "Zarv-Response");
}

// The arguments are pasted in unescaped, so headers must be the text of a JSON object. A success
// runs callback 11 and an error runs callback 12, which lets a test see from the script which way
// a command went.
std::string port_message(std::string_view cmd, std::string_view key = kKey,
                         std::string_view headers = "{}") {
  return R"({"cmd":")" + std::string(cmd) + R"(","callback":11,"error":12,"options":{"headers":)" +
         std::string(headers) + R"(,"customProtocolIpcBlocked":true},"payload":{},"invokeKey":")" +
         std::string(key) + R"("})";
}

TEST(IpcScheme, AnswersThePreflightAndRefusesOtherMethods) {
  Harness harness;
  HttpRequest options = post("x");
  options.method = "OPTIONS";
  auto preflight = harness.scheme(options);
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 200);
  EXPECT_TRUE(preflight->body.empty());
  EXPECT_EQ(find_header(preflight->headers, "Access-Control-Allow-Headers"), "*");
  expect_cross_origin_headers(*preflight);

  // Lower-case post is in the list because the method is compared with regard to case.
  for (const char* method : {"GET", "PUT", "DELETE", "post", "HEAD"}) {
    HttpRequest request = post("x");
    request.method = method;
    auto refused = harness.scheme(request);
    ASSERT_TRUE(refused) << method;
    EXPECT_EQ(refused->status, 405);
    EXPECT_EQ(find_header(refused->headers, "Content-Type"), "text/plain");
    EXPECT_EQ(text_of(*refused), "only POST and OPTIONS are allowed");
    expect_cross_origin_headers(*refused);
  }
}

// These two failures come back as plain text with status 500, not as a JSON error answer, so
// error_message cannot be used on them.
TEST(IpcScheme, AnswersUnknownWebviewsAndUnreadableRequestsWith500) {
  Harness harness;
  auto unknown = harness.scheme(post("greet"), /*webview_found=*/false);
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 500);
  EXPECT_EQ(find_header(unknown->headers, "Content-Type"), "text/plain");
  EXPECT_EQ(text_of(*unknown), "failed to acquire webview reference");
  expect_cross_origin_headers(*unknown);

  HttpRequest plain = post("greet");
  // The old entry has to go first, since emplace does not overwrite an existing one.
  plain.headers.erase("Content-Type");
  plain.headers.emplace("Content-Type", "text/plain");
  auto unreadable = harness.scheme(plain);
  ASSERT_TRUE(unreadable);
  EXPECT_EQ(unreadable->status, 500);
  EXPECT_EQ(find_header(unreadable->headers, "Content-Type"), "text/plain");
  EXPECT_EQ(text_of(*unreadable), "content type text/plain is not implemented");
  expect_cross_origin_headers(*unreadable);
}

TEST(Dispatch, RefusesEveryComponentCommandAndAnswersBareNamesByOrigin) {
  Harness harness;
  struct Case {
    const char* encoded_cmd;
    const char* origin;
    const char* message;
  } cases[] = {
      {"plugin%3Awindow%7Cset_title", kLocalPage,
       "Command plugin:window|set_title not allowed by ACL"},
      {"plugin%3Awindow%7Cstart_dragging", kLocalPage,
       "Command plugin:window|start_dragging not allowed by ACL"},
      {"plugin%3Awindow%7Cinternal_toggle_maximize", kLocalPage,
       "Command plugin:window|internal_toggle_maximize not allowed by ACL"},
      {"plugin%3Awebview%7Cprint", kLocalPage, "Command plugin:webview|print not allowed by ACL"},
      {"plugin%3Aevent%7Clisten", kLocalPage, "Command plugin:event|listen not allowed by ACL"},
      {"plugin%3Awindow", kLocalPage, "Command plugin:window not allowed by ACL"},
      {"plugin%3Anonexistent%7Cx", kLocalPage, "Command plugin:nonexistent|x not allowed by ACL"},
      {"plugin%3Achannel%7Cpush", kLocalPage, "Command plugin:channel|push not allowed by ACL"},
      {"plugin%3Awindow%7Cset_title", "https://terminal.halvex.io:8443",
       "Command plugin:window|set_title not allowed by ACL"},
      {"greet", kLocalPage, "Command greet not found"},
      {"greet", "https://terminal.halvex.io:443/any/path?q", "Command greet not found"},
      {"greet", "zarv://localhost", "Command greet not found"},
      {"greet", kRemotePage, "Command greet not allowed by ACL"},
      {"greet", "http://terminal.halvex.io", "Command greet not allowed by ACL"},
      {"greet", "https://sub.terminal.halvex.io", "Command greet not allowed by ACL"},
      {"Plugin%3Awindow%7Cset_title", kLocalPage, "Command Plugin:window|set_title not found"},
      {"Plugin%3Awindow%7Cset_title", kRemotePage,
       "Command Plugin:window|set_title not allowed by ACL"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_message(harness.scheme(post(c.encoded_cmd, c.origin))), c.message)
        << c.encoded_cmd << " from " << c.origin;
  }
}

// Once the permission check lets a command through, the error shows how far the lookup got: no
// such component for nonexistent, or a component that does not know the command for window and
// channel. In the second case the message has only the part after the bar, set_title instead of
// plugin:window|set_title.
TEST(Dispatch, LooksUpGrantedCommandsInTheComponentsAfterTheCheck) {
  access::ResolvedPermissions table;
  for (const char* key :
       {"plugin:nonexistent|x", "plugin:window|set_title", "plugin:channel|push"}) {
    // Grants the command to local pages in the web view labelled main, which is what the harness
    // sends from.
    table.allowed[key] = {access::CommandEntry{access::LocalOrigin{}, {"main"}, {}, std::nullopt}};
  }
  Harness harness(std::move(table));
  EXPECT_EQ(error_message(harness.scheme(post("plugin%3Anonexistent%7Cx"))),
            "plugin nonexistent not found");
  EXPECT_EQ(error_message(harness.scheme(post("plugin%3Awindow%7Cset_title"))),
            "Command set_title not found");
  EXPECT_EQ(error_message(harness.scheme(post("plugin%3Achannel%7Cpush"))),
            "Command push not found");
}

// Nothing is granted here, yet fetch gets past the permission check, even from the remote page. An
// id has to fit 32 unsigned bits: 4294967296 is one above the largest and counts as missing, just
// like an empty, negative or malformed one. A leading plus is accepted, so +7 reads as 7 and fails
// only because nothing is parked under it.
TEST(ChannelFetch, PassesTheCheckAndNamesItsData) {
  Harness harness;
  struct Case {
    const char* header;  // null for none
    const char* origin;
    const char* message;
  } cases[] = {
      {"7", kLocalPage, "data not found"},
      {"+7", kRemotePage, "data not found"},
      {nullptr, kLocalPage, "missing channel id header"},
      {"abc", kLocalPage, "missing channel id header"},
      {"", kLocalPage, "missing channel id header"},
      {"-1", kLocalPage, "missing channel id header"},
      {"4294967296", kLocalPage, "missing channel id header"},
      {"7\x01", kLocalPage, "missing channel id header"},
  };
  for (const auto& c : cases) {
    HttpRequest request = post("plugin%3Achannel%7Cfetch", c.origin);
    request.headers.erase("Content-Type");  // the page sends null as raw bytes
    if (c.header) request.headers.emplace("Zarv-Channel-Id", c.header);
    EXPECT_EQ(error_message(harness.scheme(request)), c.message) << (c.header ? c.header : "none");
  }
}

TEST(ChannelFetch, HandsOutAParkedAnswerOnce) {
  Harness harness;
  // A parked string comes back as JSON text, and parked bytes come back as
  // application/octet-stream.
  harness.queue().park(7, std::string(R"({"rows":[1,2]})"));
  harness.queue().park(8, std::vector<std::uint8_t>{9, 8, 7});
  auto fetch = [&](const char* id) {
    HttpRequest request = post("plugin%3Achannel%7Cfetch");
    // Written in lower case on purpose: header names are matched without regard to case.
    request.headers.emplace("zarv-channel-id", id);
    return harness.scheme(request);
  };

  auto json = fetch("7");
  ASSERT_TRUE(json);
  EXPECT_EQ(json->status, 200);
  EXPECT_EQ(find_header(json->headers, "Zarv-Response"), "ok");
  EXPECT_EQ(find_header(json->headers, "Content-Type"), "application/json");
  EXPECT_EQ(text_of(*json), R"({"rows":[1,2]})");
  expect_cross_origin_headers(*json);
  // The first fetch took the data out of the queue, so the same id now finds nothing.
  EXPECT_EQ(error_message(fetch("7")), "data not found");

  auto bytes = fetch("8");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(find_header(bytes->headers, "Zarv-Response"), "ok");
  EXPECT_EQ(find_header(bytes->headers, "Content-Type"), "application/octet-stream");
  EXPECT_EQ(bytes->body, (std::vector<std::uint8_t>{9, 8, 7}));
  EXPECT_EQ(error_message(fetch("8")), "data not found");
}

TEST(Dispatch, DropsARequestWithAWrongKeyWithOneLineThatHidesTheKey) {
  Harness harness;
  // The third key differs from the right one only in its last character, and the fourth is the
  // right one with a space added, so neither a matching length nor a matching prefix is enough.
  for (const char* wrong : {"", "wrong", "Q!b7x.0z#Aa9&Lm4v^Wt", "Q!b7x.0z#Aa9&Lm4v^Ws "}) {
    testing::internal::CaptureStderr();
    // Fetch needs no grant and would be answered from this page, so silence can only come from the
    // key check.
    auto scheme_answer = harness.scheme(post("plugin%3Achannel%7Cfetch", kLocalPage, wrong));
    std::string scheme_line = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(scheme_answer.has_value()) << wrong;

    testing::internal::CaptureStderr();
    auto scripts = harness.port(port_message("greet", wrong));
    std::string port_line = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(scripts.empty()) << wrong;

    for (const std::string& line : {scheme_line, port_line}) {
      // One newline in all, and that at the end, means exactly one line was written.
      EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
      EXPECT_TRUE(line.ends_with("\n"));
      // For the key with the added space this also shows that the received key is not printed,
      // since it contains the right one.
      EXPECT_EQ(line.find(kKey), std::string::npos) << line;
      EXPECT_NE(line.find("wrong invoke key"), std::string::npos) << line;
    }
  }
}

// An answer arrives as a script that runs the callback named in the message, 11 for success and 12
// for an error, with the value written as JSON.
TEST(MessagePort, AnswersThroughTheCallbackScript) {
  Harness harness;
  EXPECT_EQ(harness.port(port_message("plugin:window|set_title")),
            std::vector<std::string>{"window.__zarvBridge.runCallback(12, \"Command "
                                     "plugin:window|set_title not allowed by ACL\")"});
  EXPECT_EQ(harness.port(port_message("greet")),
            std::vector<std::string>{"window.__zarvBridge.runCallback(12, \"Command greet not "
                                     "found\")"});
  // The posting document decides the origin, not the top document of the web view.
  EXPECT_EQ(harness.port(port_message("greet"), "https://ads.example/frame.html"),
            std::vector<std::string>{"window.__zarvBridge.runCallback(12, \"Command greet not "
                                     "allowed by ACL\")"});
  // A document without a usable origin is not local.
  EXPECT_EQ(harness.port(port_message("greet"), "about:blank"),
            std::vector<std::string>{"window.__zarvBridge.runCallback(12, \"Command greet not "
                                     "allowed by ACL\")"});

  // The port carries text only, so parked bytes reach the page as a JSON array of numbers.
  harness.queue().park(3, std::vector<std::uint8_t>{1, 2});
  EXPECT_EQ(harness.port(port_message("plugin:channel|fetch", kKey, R"({"Zarv-Channel-Id":"3"})")),
            std::vector<std::string>{"window.__zarvBridge.runCallback(11, [1,2])"});
  EXPECT_EQ(harness.port(port_message("plugin:channel|fetch", kKey, R"({"Zarv-Channel-Id":"3"})")),
            std::vector<std::string>{"window.__zarvBridge.runCallback(12, \"data not found\")"});
}

TEST(MessagePort, ReportsUnreadableMessagesAndDropsThoseOfUnknownWebviews) {
  Harness harness;
  // A space is not allowed in a header name, so the message cannot be turned into a request, and
  // the page gets a console error instead of a callback.
  EXPECT_EQ(harness.port(port_message("greet", kKey, R"({"bad name":"v"})")),
            std::vector<std::string>{"console.error(\"invalid header `bad name` `v`\")"});
  EXPECT_EQ(harness.port("{"), std::vector<std::string>{"console.error(\"incomplete JSON\")"});
  // Without a web view there is nowhere to evaluate a script, so readable and unreadable messages
  // alike end in silence.
  EXPECT_TRUE(harness.port(port_message("greet"), kLocalPage, /*webview_found=*/false).empty());
  EXPECT_TRUE(harness.port("{", kLocalPage, /*webview_found=*/false).empty());
}

TEST(Dispatch, HandsAnswersFromWorkerThreadsToTheMainLoop) {
  access::ResolvedPermissions table;
  table.allowed["plugin:worker|slow"] = {
      access::CommandEntry{access::LocalOrigin{}, {"main"}, {}, std::nullopt}};
  Harness harness(std::move(table));

  // The callback should run on this thread, but if it ever ran on a worker, the lock keeps that a
  // failed expectation and not a data race.
  std::mutex mutex;
  std::optional<std::thread::id> answered_on;
  std::optional<InvokeResponse> answer;
  // Dispatched directly and not through scheme, which turns the loop only once and could return
  // before the worker has answered.
  auto request = parse_invoke_request(post("plugin%3Aworker%7Cslow"));
  ASSERT_TRUE(request.ok());
  harness.dispatcher().dispatch(harness.main_webview(), std::move(request).value(),
                                [&](InvokeResponse response) {
                                  std::lock_guard lock(mutex);
                                  answered_on = std::this_thread::get_id();
                                  answer = std::move(response);
                                });
  // The answer arrives only by turning the main loop, and then on this thread.
  for (;;) {
    // Runs before the lock is taken, because the callback locks the same mutex from inside this
    // call.
    harness.run_main_loop();
    std::lock_guard lock(mutex);
    if (answer) break;
    std::this_thread::yield();
  }
  // run_main_loop runs its tasks on the calling thread, so any other id means the answer bypassed
  // the queue.
  EXPECT_EQ(answered_on, std::this_thread::get_id());
  EXPECT_EQ(std::get<OkJson>(*answer).text, R"({"thread":"worker"})");
}

}  // namespace
}  // namespace zarv::bridge
