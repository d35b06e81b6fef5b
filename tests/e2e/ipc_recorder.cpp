/*
 * Sits between the platform and the shell and writes each request or message to a file before
 * forwarding it. The shell pointer starts null, so forward_to has to be called before the first
 * event arrives; the invoke key can be recorded without it.
 */
#include "ipc_recorder.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

namespace zarv::test {

std::unique_ptr<IpcRecorder> IpcRecorder::open(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return nullptr;
  // The recorder owns the open file from here and closes it in its destructor.
  return std::unique_ptr<IpcRecorder>(new IpcRecorder(file));
}

IpcRecorder::~IpcRecorder() {
  std::fclose(file_);
}

void IpcRecorder::write_line(const std::string& line) {
  std::fputs(line.c_str(), file_);
  std::fputc('\n', file_);
  // Flushing after each line lets a test read it while the program is still running.
  std::fflush(file_);
}

void IpcRecorder::record_invoke_key(std::string_view key) {
  write_line(boost::json::serialize(boost::json::object{{"kind", "key"}, {"key", key}}));
}

void IpcRecorder::on_ipc_request(const std::string& webview_label, bridge::HttpRequest request,
                                 bridge::HttpResponder respond) {
  boost::json::array headers;
  // Name and value pairs in an array keep repeated headers and their order, which an object would
  // lose.
  for (const auto& [name, value] : request.headers) headers.push_back({name, value});
  // Each byte becomes a number, so the body "Hi" is written as [72,105].
  boost::json::array body(request.body.begin(), request.body.end());
  write_line(boost::json::serialize(boost::json::object{{"kind", "scheme"},
                                                        {"webview", webview_label},
                                                        {"method", request.method},
                                                        {"uri", request.uri},
                                                        {"headers", std::move(headers)},
                                                        {"body", std::move(body)}}));
  // The request is moved away here, so the line has to be written first.
  shell_->on_ipc_request(webview_label, std::move(request), std::move(respond));
}

void IpcRecorder::on_port_message(const std::string& webview_label, std::string_view document_url,
                                  std::string_view message, bridge::PortResponder respond) {
  write_line(boost::json::serialize(boost::json::object{
      {"kind", "port"}, {"webview", webview_label}, {"url", document_url}, {"message", message}}));
  shell_->on_port_message(webview_label, document_url, message, std::move(respond));
}

}  // namespace zarv::test
