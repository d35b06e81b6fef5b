#include "app/shell_builder.hpp"

#include <stdexcept>

#include "app/invoke_key.hpp"
#include "bridge/page_scripts.hpp"

namespace zarv::app {

ShellBuilder ShellBuilder::with_defaults() {
  ShellBuilder builder;
  builder.invoke_key = generate_invoke_key();
  auto transport = bridge::render_invoke_transport(builder.invoke_key);
  if (!transport) throw std::runtime_error(transport.error().message);
  builder.invoke_transport = std::move(transport).value();
  return builder;
}

}  // namespace zarv::app
