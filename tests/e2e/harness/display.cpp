#include "harness/display.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "harness/wine.h"

extern char** environ;

namespace e2e {

VirtualDisplay::VirtualDisplay(int width, int height, int depth) {
  int number = 90;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
         std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
    ++number;
  name_ = ":" + std::to_string(number);
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  const char* argv[] = {"Xvfb", name_.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, (char**)argv, environ) != 0) return;
  pid_ = pid;
  std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
  if (!PollUntil([&] { return std::filesystem::exists(socket); }, 20)) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace e2e
