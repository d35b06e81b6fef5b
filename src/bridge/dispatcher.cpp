/*
 * Takes invoke requests from a page over two routes, scheme requests and script messages, and
 * brings them to one dispatch path. Each route parses its own format and wraps its responder so
 * that the answer goes back in that route's form. Dispatch checks the invoke key, the window and
 * the access rules, in that order, before it looks for the component that owns the command.
 * Answers given through the resolver travel by the main-loop runner, while parse failures are
 * answered directly.
 */
#include "bridge/dispatcher.hpp"

#include <cstdio>
#include <variant>

#include "access/access_check.hpp"
#include "bridge/answers.hpp"
#include "bridge/invoke_resolver.hpp"
#include "bridge/port_message.hpp"
#include "bridge/request_parser.hpp"
#include "config/local_url.hpp"

namespace zarv::bridge {
namespace {

// Compares in time that does not depend on where the texts differ, so the key cannot be guessed
// byte by byte.
bool same_key(std::string_view given, std::string_view expected) {
  // The loop indexes both texts by the length of `given`, so unequal lengths must be turned away
  // first.
  if (given.size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) {
    // Equal bytes XOR to 0, and OR keeps every bit once set: 'a' against 'c' leaves 2, whatever
    // follows.
    difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  }
  return difference == 0;
}

}  // namespace

PortResponder evaluating_port_responder(ScriptEvaluator evaluate) {
  return [evaluate = std::move(evaluate)](const PortAnswer& answer) {
    evaluate(port_answer_script(answer));
  };
}

// A vector of unique_ptr cannot be copied, so the dispatcher refers to the caller's components,
// which must outlive it.
Dispatcher::Dispatcher(std::string invoke_key, boost::urls::url app_base_url,
                       const access::AccessAuthority& authority,
                       const std::vector<std::unique_ptr<Component>>& components,
                       base::MainLoopRunner run_on_main_loop)
    : invoke_key_(std::move(invoke_key)),
      app_base_url_(std::move(app_base_url)),
      authority_(authority),
      components_(components),
      run_on_main_loop_(std::move(run_on_main_loop)) {}

void Dispatcher::handle_scheme_request(const WebviewRef* webview, HttpRequest request,
                                       HttpResponder respond) {
  // Preflights are answered before the web view is looked at, so they succeed even when it is
  // null.
  if (request.method == "OPTIONS") {
    HttpResponse preflight;
    preflight.headers.emplace("Access-Control-Allow-Headers", "*");
    respond(with_ipc_cors_headers(std::move(preflight)));
    return;
  }
  if (request.method != "POST") {
    respond(ipc_text_response(405, "only POST and OPTIONS are allowed"));
    return;
  }
  if (!webview) {
    respond(ipc_text_response(500, "failed to acquire webview reference"));
    return;
  }
  auto parsed = parse_invoke_request(std::move(request), page_urls_);
  if (!parsed) {
    respond(ipc_text_response(500, parsed.error().message));
    return;
  }
  dispatch(*webview, std::move(parsed).value(),
           [respond = std::move(respond)](const InvokeResponse& answer) {
             respond(custom_protocol_response(answer));
           });
}

void Dispatcher::handle_script_message(const WebviewRef* webview, std::string_view document_url,
                                       std::string_view message, PortResponder respond) {
  if (!webview) return;
  auto parsed = parse_port_message(message, document_url, page_urls_);
  if (!parsed) {
    // Without a parsed message there is no callback id to answer to, so the error goes to the
    // page's console with id 0.
    respond(PortAnswer{PortAnswer::Kind::ConsoleError, 0, parsed.error().message});
    return;
  }
  // Copied out because the answer may come after `parsed` is gone.
  std::uint32_t callback = parsed.value().callback;
  std::uint32_t error = parsed.value().error;
  dispatch(*webview, std::move(parsed).value(),
           [respond = std::move(respond), callback, error](const InvokeResponse& answer) {
             respond(port_answer(answer, callback, error));
           });
}

// Remembers the verdict for the last URL only, so a run of requests from one page calls is_local
// once, and a different URL replaces the entry.
bool Dispatcher::is_local_page(const boost::urls::url& url) {
  // The empty URL the cache starts with is not local.
  if (url.buffer() != last_page_) {
    last_page_ = url.buffer();
    last_page_local_ = app::is_local(url, app_base_url_);
  }
  return last_page_local_;
}

void Dispatcher::dispatch(const WebviewRef& webview, const InvokeRequest& request,
                          Responder responder) {
  access::RequestOrigin origin = access::LocalPage{};
  if (!is_local_page(request.url)) origin = access::RemotePage{request.url};

  if (!same_key(request.invoke_key, invoke_key_)) {
    std::fputs("Zarv: dropped an invoke request that carried a wrong invoke key\n", stderr);
    // The responder is not called on this path, so the page gets no answer at all.
    return;
  }

  // Answers from commands that finish on a worker thread reach the page through the main loop.
  InvokeResolver resolver([run_on_main_loop = run_on_main_loop_,
                           responder = std::move(responder)](InvokeResponse answer) mutable {
    // Both captures are moved into the task, so this closure serves a single answer. The runner's
    // result is ignored: when the loop is gone, the answer is dropped with the task.
    run_on_main_loop([responder = std::move(responder), answer = std::move(answer)]() mutable {
      responder(std::move(answer));
    });
  });

  if (!webview.window) {
    // A web view the registry could not place in a window has no grant to show.
    resolver.reject("Command " + request.cmd + " not allowed by ACL");
    return;
  }
  auto admission =
      access::check_access(authority_, *webview.window, webview.label, request.cmd, origin);
  if (!admission) {
    resolver.reject(std::string_view(admission.error().message));
    return;
  }

  if (auto* command = std::get_if<access::ComponentCommand>(&admission.value().target)) {
    for (const auto& component : components_) {
      if (component->name() != command->component) continue;
      // The resolver is local to this call, so a command that answers later must take it over
      // before it returns.
      if (component->handle_command(command->command, request, resolver) == CommandHandled::No) {
        resolver.reject("Command " + std::string(command->command) + " not found");
      }
      // Only the first component with a matching name is asked, even when it does not know the
      // command.
      return;
    }
    resolver.reject("plugin " + std::string(command->component) + " not found");
    return;
  }
  // The application has no commands of its own.
  resolver.reject("Command " + request.cmd + " not found");
}

}  // namespace zarv::bridge
