#pragma once
// Process paths and child processes.

#include <string>
#include <utility>
#include <vector>

namespace vxl::platform {

// The folder for temporary files: $TMPDIR, else /tmp, always ending in "/".
std::string temporaryFolder();

// The absolute path of the running program (from /proc/self/exe); empty if unknown.
std::string executablePath();

// Starts `commandLine` through /bin/sh without waiting for it. False if the
// process could not be started.
bool startProcess(const std::string& commandLine);

// Runs a program and waits for it. Returns its exit code, or -1 if it could
// not be started, was killed by a signal or outlived `timeoutSeconds` (it is
// then killed). Standard output is collected into `output` when given.
struct ProcessResult {
  int exitCode = -1;
  std::string output;
};
ProcessResult runProcess(const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         int timeoutSeconds);

}  // namespace vxl::platform
