#include "app/startup.hpp"
#include "zarv/build_settings.hpp"

int main(int argc, char** argv) {
  zarv::app::StartupOptions options;
  options.frontend_url = std::string(zarv::build_settings::kFrontendUrl);
  options.args.assign(argv, argv + argc);
  options.create_platform = zarv::app::create_platform;
  return zarv::app::run_program(options);
}
