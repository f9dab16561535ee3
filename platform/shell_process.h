#pragma once
// Programs started for the user program: through the shell, with the
// standard streams and none of the runtime's other descriptors.

#include <string>
#include <vector>

namespace vxl::platform {

// Runs `commandLine` with /bin/sh -c. With `wait` waits for it and stores its
// exit code (0..255, or 128 + n when signal n ended it); without, returns at
// once and the program is reaped by the system when it ends, never left as
// a zombie of this process. False when no process could be made.
bool runShellCommand(const std::string& commandLine, bool wait, int& exitCode);

// Starts a program (searched on PATH when the name has no "/") the same way,
// without waiting; `quiet` sends its standard output and error to
// /dev/null. False when it could not be started.
bool startDetached(const std::vector<std::string>& arguments, bool quiet = false);

// The path of an executable program on PATH, or empty.
std::string findProgram(const std::string& name);

}  // namespace vxl::platform
