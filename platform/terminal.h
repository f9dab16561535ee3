#pragma once
// A terminal window for the standard streams of a program started without
// one (from a desktop menu, a file manager, a script writing to a pipe).

namespace vxl::platform {

// When standard output is a terminal already, does nothing and returns
// true. Otherwise opens a terminal emulator window (x-terminal-emulator,
// else xterm) and makes its terminal the process's standard input and
// output; standard error is left alone. The window closes when the process
// ends. False when no terminal could be opened.
bool attachTerminalWindow();

}  // namespace vxl::platform
