#pragma once

#include "app/shell.hpp"
#include "app/shell_options.hpp"

namespace zarv::support {

// Lets the process that started the program end it with a line "quit" on standard input: the
// shell's run events track the running shell, and a thread reading standard input hands the exit
// to the main loop. Call once, from the hook that adjusts the shell's options.
void quit_on_stdin_line(app::ShellOptions& options);

// The shell from its Ready event to its Exit event; null outside them.
app::Shell* running_shell();

}  // namespace zarv::support
