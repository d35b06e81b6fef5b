/*
 * Starts the program with the frontend URL from the build settings and the platform factory.
 */
#include "app/startup.hpp"
#include "zarv/build_settings.hpp"

int main() {
  zarv::app::StartupOptions options;
  options.frontend_url = std::string(zarv::build_settings::kFrontendUrl);
  options.create_platform = zarv::app::create_platform;
  return zarv::app::run_program(options);
}
