// The shell's own work for one refused invoke on each transport, without the engine: the parse,
// the key and access checks, the refusal and its response or callback script, as the dispatcher
// does them on the main thread. Prints "<transport> <nanoseconds per request>" lines.
//
//   zarv-bench-dispatch [REQUESTS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <boost/url/parse.hpp>

#include "access/authority.hpp"
#include "bridge/components.hpp"
#include "bridge/dispatcher.hpp"

namespace {

constexpr char kKey[] = "Q!b7x.0z#Aa9&Lm4v^Ws";
constexpr char kPage[] = "http://127.0.0.1:8000/bench.html?client=shell";
constexpr char kOrigin[] = "http://127.0.0.1:8000";
constexpr char kPortMessage[] =
    R"({"cmd":"plugin:window|set_title","callback":3812640293,"error":1029384756,)"
    R"("options":{"customProtocolIpcBlocked":true},"payload":{"title":"bench"},)"
    R"("invokeKey":"Q!b7x.0z#Aa9&Lm4v^Ws"})";

zarv::bridge::HttpRequest scheme_request() {
  zarv::bridge::HttpRequest request;
  request.method = "POST";
  request.uri = "ipc://localhost/plugin%3Awindow%7Cset_title";
  // The headers the engine hands over for a fetch of the page's transport.
  request.headers = {{"Accept", "*/*"},
                     {"Content-Type", "application/json"},
                     {"Origin", kOrigin},
                     {"Referer", kPage},
                     {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15"},
                     {"Zarv-Callback", "3812640293"},
                     {"Zarv-Error", "1029384756"},
                     {"Zarv-Invoke-Key", kKey}};
  std::string body = R"({"title":"bench"})";
  request.body.assign(body.begin(), body.end());
  return request;
}

template <typename Request>
double nanoseconds_per(long requests, Request request) {
  auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < requests; ++i) request();
  std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / static_cast<double>(requests);
}

}  // namespace

int main(int argc, char** argv) {
  long requests = argc > 1 ? std::atol(argv[1]) : 200000;
  auto authority = zarv::access::AccessAuthority::build({});
  if (!authority) return 1;
  auto components = zarv::bridge::builtin_components();
  zarv::bridge::Dispatcher dispatcher(
      kKey, boost::urls::url(*boost::urls::parse_uri("http://127.0.0.1:8000/")), *authority.value(),
      components, [](const std::function<void()>& task) {
        task();
        return true;
      });
  zarv::bridge::WebviewRef webview{"main", std::make_shared<zarv::access::WindowHandle>("main")};

  std::size_t answered = 0;
  double port = nanoseconds_per(requests, [&] {
    dispatcher.handle_script_message(
        &webview, kPage, kPortMessage,
        [&answered](const zarv::bridge::PortAnswer& answer) { answered += answer.text.size(); });
  });
  const zarv::bridge::HttpRequest prepared = scheme_request();
  double scheme = nanoseconds_per(requests, [&] {
    dispatcher.handle_scheme_request(
        &webview, prepared,
        [&answered](const zarv::bridge::HttpResponse& r) { answered += r.body.size(); });
  });
  if (answered == 0) return 1;
  std::printf("message-port %.0f\ncustom-protocol %.0f\n", port, scheme);
  return 0;
}
