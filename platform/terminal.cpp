/*
 * Gives a program whose standard output is not a terminal a terminal emulator window for its input
 * and output. It starts the emulator running a shell that writes its tty path into a FIFO named
 * after this process id. It then reads that path within a timeout and reopens standard input and
 * output on that device.
 */
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/process.h"
#include "platform/shell_process.h"

namespace vxl::platform {

namespace {

// Upper bound for the wait for the terminal's path, counted in 100 ms poll steps.
constexpr int kStartTimeoutMs = 10000;

}  // namespace

bool attachTerminalWindow() {
  if (isatty(STDOUT_FILENO)) return true;
  std::string terminal = findProgram("x-terminal-emulator");
  if (terminal.empty()) terminal = findProgram("xterm");
  if (terminal.empty()) return false;

  // The shell in the terminal tells us its terminal through a FIFO, then
  // stays (reading nothing) until this process is gone.
  const std::string fifo = temporaryFolder() + "vxl_console_" + std::to_string(getpid());
  // Removes a leftover FIFO of the same name so that mkfifo can succeed.
  unlink(fifo.c_str());
  if (mkfifo(fifo.c_str(), 0600) != 0) return false;
  // Non-blocking, so the open does not wait for a writer; poll below does the waiting.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (reader < 0) {
    unlink(fifo.c_str());
    return false;
  }
  const std::string script = "tty > '" + fifo + "'; while kill -0 " + std::to_string(getpid()) +
                             " 2>/dev/null; do sleep 1; done";
  bool started = startDetached({terminal, "-T", "Vexlang console", "-e", "sh", "-c", script}, true);

  std::string name;
  int waited = 0;
  while (started && waited < kStartTimeoutMs) {
    pollfd p{reader, POLLIN, 0};
    // Each poll waits up to 100 ms and adds 100 to waited, so 10000 allows at most 100 polls.
    int ready = poll(&p, 1, 100);
    waited += 100;
    if (ready <= 0) continue;
    char buffer[256];
    ssize_t n = read(reader, buffer, sizeof buffer);
    if (n > 0) name.append(buffer, static_cast<size_t>(n));
    // Stops at end of input, when the shell closed the FIFO, or once a newline ends the tty path.
    if (n == 0 || name.find('\n') != std::string::npos) break;
  }
  close(reader);
  unlink(fifo.c_str());
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  // Only an absolute device path such as /dev/pts/3 is accepted; a timeout or "not a tty" gives
  // false.
  if (name.empty() || name[0] != '/') return false;

  const int tty = open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  // Output buffered for the old standard output is written before its descriptor is replaced.
  std::fflush(stdout);
  dup2(tty, STDIN_FILENO);
  dup2(tty, STDOUT_FILENO);
  close(tty);
  clearerr(stdin);
  clearerr(stdout);
  // A terminal shows each line as it is written.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return true;
}

}  // namespace vxl::platform
