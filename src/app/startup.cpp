/*
 * Takes the program from its default options to the end of the event loop. The shell options come
 * first, the context is then built on a thread with a larger stack, and both are moved into the
 * shell, whose run supplies the exit status. A failure before that is reported and returns
 * kStartupFailureStatus.
 */
#include "app/startup.hpp"

#include <exception>
#include <optional>

#include "app/failure.hpp"
#include "app/large_stack_thread.hpp"
#include "app/shell.hpp"

namespace zarv::app {

int run_program(const StartupOptions& options) {
  std::optional<ShellOptions> shell_options;
  try {
    shell_options = ShellOptions::with_defaults();
  } catch (const std::exception& e) {
    report_failure("main", e.what());
    return kStartupFailureStatus;
  }
  if (options.adjust_shell_options) options.adjust_shell_options(*shell_options);

  std::optional<AppContext> context;
  auto built = run_on_thread("zarv-context", kContextStackSize,
                             [&] { context = build_context(options.frontend_url); });
  if (!built) {
    report_failure("main", "unable to create thread with 8MiB stack: " + built.error().message);
    return kStartupFailureStatus;
  }
  // False means build_context threw: run_on_thread has already reported the exception, and context
  // is still empty, so it must not be dereferenced.
  if (!built.value()) {
    report_failure("main",
                   "the generated application context (zarv::app::AppContext) panicked during "
                   "creation");
    return kStartupFailureStatus;
  }
  if (options.adjust_context) options.adjust_context(*context);

  auto shell =
      Shell::build(std::move(*shell_options), std::move(*context), options.create_platform);
  if (!shell) {
    report_failure("main", start_failure_text(shell.error().message));
    return kStartupFailureStatus;
  }
  return shell.value()->run();
}

}  // namespace zarv::app
