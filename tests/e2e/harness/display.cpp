#include "harness/display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

extern char** environ;

namespace e2e {

VirtualDisplay::VirtualDisplay(int width, int height, int depth) {
  int fds[2];
  if (pipe(fds) != 0) return;
  // Xvfb chooses a free display number and writes it to the descriptor: no race with other
  // servers starting at the same time.
  std::string fd = std::to_string(fds[1]);
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, (char**)argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return;
  }
  pid_ = pid;
  std::string number;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline && (number.empty() || number.back() != '\n')) {
    pollfd p = {fds[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char c;
    if (read(fds[0], &c, 1) != 1) break;
    number += c;
  }
  close(fds[0]);
  if (number.empty() || number.back() != '\n') {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return;
  }
  number.pop_back();
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

DisplaySession::DisplaySession(const DisplayOptions& options)
    : display_(options.width, options.height, options.depth) {
  if (!display_.ok()) {
    error_ = "Xvfb did not start (" + std::to_string(options.width) + "x" + std::to_string(options.height) + "x" +
             std::to_string(options.depth) + ")";
    return;
  }
  prefix_.reset(new SeparatePrefix(options.prefix));
  // Written before the session restarts on the display, which reads it.
  if (prefix_->ok() && options.dpi > 0 &&
      !RunReg("add \"HKCU\\Control Panel\\Desktop\" /v LogPixels /t REG_DWORD /d " + std::to_string(options.dpi) +
              " /f")) {
    error_ = "LogPixels cannot be set in the Wine prefix \"" + options.prefix + "\"";
    return;
  }
  std::string desktop = options.virtualDesktop ? std::to_string(options.width) + "x" + std::to_string(options.height) : "";
  if (!prefix_->ok())
    error_ = "the Wine prefix \"" + options.prefix + "\" could not be made or started (its log: " +
             std::string(getenv("WINEPREFIX")) + ".log)";
  else if (!prefix_->UseXDisplay(display_.name(), desktop))
    error_ = "the Wine prefix \"" + options.prefix + "\" did not start on " + display_.name();
}

DisplaySession::~DisplaySession() {
  // The Wine session ends before its X server does.
  prefix_.reset();
}

}  // namespace e2e
