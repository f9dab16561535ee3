#pragma once
// Runs the system probe program in a child process, optionally traced by
// this process the way a debugger traces, and collects what it wrote.

#include <fcntl.h>
#include <poll.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace vxl::test {

struct ProbeRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline ProbeRun runProbe(const std::vector<std::string>& arguments, bool traced, const std::string& input = "") {
  ProbeRun run;
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return run;
  std::vector<char*> argv{const_cast<char*>(PROBE_PATH)};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (traced) {
      // The leak checker cannot run in a traced process.
      const char* options = std::getenv("ASAN_OPTIONS");
      const std::string asan = std::string(options ? options : "") + ":detect_leaks=0";
      setenv("ASAN_OPTIONS", asan.c_str(), 1);
      ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    }
    execv(argv[0], argv.data());
    _exit(126);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (!input.empty()) (void)!write(in[1], input.data(), input.size());
  close(in[1]);

  // Collect output while the child runs (a full pipe would stall it), and
  // let a traced child go on after each stop, passing its signals through.
  bool outOpen = true, errOpen = true;
  int status = 0;
  bool exited = false;
  while (!exited || outOpen || errOpen) {
    if (!exited) {
      pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) {
        if (WIFSTOPPED(status)) {
          int signal = WSTOPSIG(status);
          ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal == SIGTRAP ? 0 : signal)));
        } else {
          exited = true;
          run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
      }
    }
    pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
    poll(fds, 2, 20);
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? run.out : run.err).append(buffer, static_cast<size_t>(n));
      } else {
        (i == 0 ? outOpen : errOpen) = false;
      }
    }
  }
  close(out[0]);
  close(err[0]);
  return run;
}

}  // namespace vxl::test
