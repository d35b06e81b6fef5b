#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/url/url.hpp>

#include "access/authority.hpp"
#include "access/window_handle.hpp"
#include "base/main_loop.hpp"
#include "base/url.hpp"
#include "bridge/answers.hpp"
#include "bridge/components.hpp"
#include "bridge/http_message.hpp"
#include "bridge/invoke.hpp"

namespace zarv::bridge {

// The web view a request came from, as the shell's registry knows it.
struct WebviewRef {
  std::string label;
  std::shared_ptr<access::WindowHandle> window;  // the window that holds the web view
};

// Finishes one "ipc" scheme request with its response; called once, on the main thread.
using HttpResponder = std::function<void(HttpResponse)>;
// Hands what a message-port message gets back to the document that posted it; called at most
// once, on the main thread, possibly after that document is gone (the answer is then dropped).
using PortResponder = std::function<void(PortAnswer)>;
// Evaluates a script in a web view's page; called on the main thread, possibly after the web
// view is gone (the evaluator then does nothing).
using ScriptEvaluator = std::function<void(std::string)>;
// A port responder for a web view that can only be given scripts: each answer becomes its
// script, evaluated in the page.
PortResponder evaluating_port_responder(ScriptEvaluator evaluate);
// Delivers the one answer to a request; called on the main thread.
using Responder = std::function<void(InvokeResponse)>;

// Both "ipc" transports and the dispatch of what they carry: the invoke-key check, the access
// check, and the hand-over to the component or application command. Entered on the main thread.
class Dispatcher {
 public:
  // The authority and the components (in registration order) must outlive the dispatcher.
  Dispatcher(std::string invoke_key, boost::urls::url app_base_url,
             const access::AccessAuthority& authority,
             const std::vector<std::unique_ptr<Component>>& components,
             base::MainLoopRunner run_on_main_loop);

  // A request to the "ipc" scheme; webview is null when no web view has the request's label.
  void handle_scheme_request(const WebviewRef* webview, HttpRequest request, HttpResponder respond);

  // A message posted to the message port by a document of the web view; webview is null when no
  // web view has the label (the message is dropped).
  void handle_script_message(const WebviewRef* webview, std::string_view document_url,
                             std::string_view message, PortResponder respond);

  // Answers the request exactly once through the responder, or never when its invoke key is
  // wrong.
  void dispatch(const WebviewRef& webview, const InvokeRequest& request, Responder responder);

 private:
  // Whether the request comes from a local page. The answer for the last URL is kept: a page
  // sends all its requests from one URL, and reading it for each cost more than the access check.
  bool is_local_page(const boost::urls::url& url);

  std::string invoke_key_;
  boost::urls::url app_base_url_;
  base::UrlReader page_urls_;
  std::string last_page_;
  bool last_page_local_ = false;
  const access::AccessAuthority& authority_;
  const std::vector<std::unique_ptr<Component>>& components_;
  base::MainLoopRunner run_on_main_loop_;
};

}  // namespace zarv::bridge
