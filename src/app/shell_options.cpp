/*
 * Makes the default options with a new invoke key and a transport script rendered from that same
 * key, throwing if the script cannot be rendered.
 */
#include "app/shell_options.hpp"

#include <stdexcept>

#include "app/invoke_key.hpp"
#include "bridge/page_scripts.hpp"

namespace zarv::app {

ShellOptions ShellOptions::with_defaults() {
  ShellOptions options;
  options.invoke_key = generate_invoke_key();
  auto transport = bridge::render_invoke_transport(options.invoke_key);
  if (!transport) throw std::runtime_error(transport.error().message);
  options.invoke_transport = std::move(transport).value();
  return options;
}

}  // namespace zarv::app
