/*
 * Starts programs through fork and exec with a cleared signal mask, default SIGPIPE and only
 * descriptors 0 to 2 open. Waiting runs use one fork, while detached runs fork twice so the
 * started program is not this process's child, and findProgram searches PATH for an executable
 * regular file.
 */
#include "platform/shell_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vxl::platform {

namespace {

// In the child, before exec: only async-signal-safe calls.
void prepareChild() {
  sigset_t none;
  sigemptyset(&none);
  // A blocked signal mask and an ignored SIGPIPE would otherwise pass through exec into the
  // started program.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  // Closes every descriptor from 3 up; where close_range fails, each one below the open-file
  // limit, capped at 65536, is closed one by one.
  if (close_range(3, ~0U, 0) != 0) {
    long last = sysconf(_SC_OPEN_MAX);
    if (last < 0 || last > 65536) last = 65536;
    for (int fd = 3; fd < last; ++fd) close(fd);
  }
}

int waitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A signal ends up as 128 + n, so SIGKILL (9) gives 137; a failed wait gives -1.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Forks twice so that the started program belongs to the system's reaper,
// not to us; `exec` runs in the grandchild.
template <typename Exec>
bool startOrphan(Exec exec) {
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    setsid();
    pid_t grandchild = fork();
    if (grandchild == 0) {
      prepareChild();
      exec();
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  // True when the intermediate child exited 0, that is, the grandchild was forked; a failed exec
  // in the grandchild is not reported.
  return waitForExit(child) == 0;
}

}  // namespace

bool runShellCommand(const std::string& commandLine, bool wait, int& exitCode) {
  exitCode = 0;
  const char* command = commandLine.c_str();
  auto exec = [command] { execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr)); };
  if (!wait) return startOrphan(exec);

  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    prepareChild();
    exec();
    _exit(127);
  }
  const int code = waitForExit(pid);
  // A failed wait is reported as exit code 0 while the call still returns true.
  exitCode = code < 0 ? 0 : code;
  return true;
}

bool startDetached(const std::vector<std::string>& arguments, bool quiet) {
  if (arguments.empty()) return false;
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The reference to argv stays valid because the lambda only runs inside startOrphan, in the
  // forked child.
  return startOrphan([&argv, quiet] {
    if (quiet) {
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
        close(null);
      }
    }
    execvp(argv[0], argv.data());
  });
}

std::string findProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    // An empty entry means the current directory.
    std::string candidate = end > start ? folders.substr(start, end - start) : std::string(1, '.');
    candidate.append(1, '/').append(name);
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    // Starting at size + 1 ends the loop; a trailing colon first yields one empty entry, so
    // "/bin:" tries /bin/name and then ./name.
    start = end + 1;
  }
  return {};
}

}  // namespace vxl::platform
