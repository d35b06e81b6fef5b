#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "app/platform.hpp"

namespace zarv::test {

// Writes, one JSON object a line, the run's invoke key and everything that reaches the shell's
// two "ipc" handlers, then passes it on unchanged. Only the end-to-end test build uses it, so
// that tests can see the requests and messages exactly as the web view handed them over.
class IpcRecorder final : public app::PlatformEvents {
 public:
  // Fails (returns null) when the file cannot be opened.
  static std::unique_ptr<IpcRecorder> open(const std::string& path);
  ~IpcRecorder();

  void record_invoke_key(std::string_view key);
  // The shell's events, once the shell exists; every event goes there after it is written.
  void forward_to(app::PlatformEvents& shell) { shell_ = &shell; }

  void on_launched() override { shell_->on_launched(); }
  void on_window_destroyed(const std::string& label) override {
    shell_->on_window_destroyed(label);
  }
  bool allow_navigation(const std::string& webview_label, const std::string& url) override {
    return shell_->allow_navigation(webview_label, url);
  }
  void on_ipc_request(const std::string& webview_label, bridge::HttpRequest request,
                      bridge::HttpResponder respond) override;
  void on_port_message(const std::string& webview_label, std::string_view document_url,
                       std::string_view message, bridge::PortResponder respond) override;

 private:
  explicit IpcRecorder(std::FILE* file) : file_(file) {}
  void write_line(const std::string& line);

  std::FILE* file_;
  app::PlatformEvents* shell_ = nullptr;
};

}  // namespace zarv::test
