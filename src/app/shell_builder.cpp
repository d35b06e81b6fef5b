/*
 * Returns a builder that holds a newly generated invoke key.
 */
#include "app/shell_builder.hpp"

#include "app/invoke_key.hpp"

namespace zarv::app {

ShellBuilder ShellBuilder::with_defaults() {
  ShellBuilder builder;
  builder.invoke_key = generate_invoke_key();
  return builder;
}

}  // namespace zarv::app
