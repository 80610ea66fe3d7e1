#include "harness/wine.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

std::string Env(const char* name, const std::string& fallback = "") {
  const char* value = getenv(name);
  return value && *value ? value : fallback;
}

// A spawned process with its standard output (and error) on a non-blocking pipe; with a
// conversation, its standard input on a second pipe and its standard error dropped.
struct Spawned {
  int pid = -1;
  int fd = -1;
  int input = -1;
};

Spawned Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
              const std::string& unixCwd, bool conversation = false) {
  Spawned s;
  int pipeFds[2];
  int inputFds[2] = {-1, -1};
  if (pipe(pipeFds) != 0) return s;
  if (conversation && pipe(inputFds) != 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return s;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  if (conversation) {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, inputFds[0], 0);
    posix_spawn_file_actions_addclose(&actions, inputFds[1]);
  } else {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (!unixCwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, unixCwd.c_str());
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back((char*)a.c_str());
  args.push_back(nullptr);
  // The extra texts replace variables of the same name.
  std::vector<std::string> envText = extraEnv;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& extra : extraEnv)
      if (entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0) replaced = true;
    if (!replaced) envText.push_back(entry);
  }
  std::vector<char*> envp;
  for (const std::string& e : envText) envp.push_back((char*)e.c_str());
  envp.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (conversation) close(inputFds[0]);
  if (rc != 0) {
    close(pipeFds[0]);
    if (conversation) close(inputFds[1]);
    return s;
  }
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  // Later programs must not inherit this one's pipes (a conversation would never see its end).
  fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
  if (conversation) fcntl(inputFds[1], F_SETFD, FD_CLOEXEC);
  s.pid = pid;
  s.fd = pipeFds[0];
  s.input = inputFds[1];
  return s;
}

void Drain(int fd, std::string* out) {
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) out->append(buffer, (size_t)n);
}

// Waits for the process, reading its output as it comes. Wine's background services may keep
// the pipe open after the program ends, so the end of the process counts, not the end of file.
bool WaitSpawned(Spawned& s, int boundSeconds, int* status, std::string* output) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
  bool ended = false;
  while (!ended) {
    Drain(s.fd, output);
    pid_t r = waitpid(s.pid, status, WNOHANG);
    if (r == s.pid) {
      ended = true;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(s.pid, SIGKILL);
      waitpid(s.pid, status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Drain(s.fd, output);
  close(s.fd);
  s.fd = -1;
  return ended;
}

Spawned SpawnThroughLauncher(const std::string& program, const std::string& arguments,
                             const std::string& workingDir, std::vector<std::string> environment = {}) {
  std::string commandLine = "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
  std::string cwd = workingDir.empty() ? DriveC() : ToUnixPath(workingDir);
  environment.push_back("TOVIK_COMMAND_LINE=" + commandLine);
  return Spawn({"wine", HelperProgram("exitcode")}, environment, cwd);
}

RunResult ResultOf(bool ended, int status, const std::string& output) {
  RunResult result;
  result.output = output;
  size_t at = output.rfind("exit ");
  if (ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 && at != std::string::npos) {
    result.finished = true;
    result.exitCode = strtol(output.c_str() + at + 5, nullptr, 10);
    result.output.erase(at);
  }
  return result;
}

// Runs a host command (wine, wineserver, ...) to its end; true when it exited with 0.
bool RunHost(const std::vector<std::string>& argv, int boundSeconds = 120, std::string* output = nullptr,
             const std::vector<std::string>& extraEnv = {}) {
  Spawned s = Spawn(argv, extraEnv, "");
  if (s.pid < 0) return false;
  int status = 0;
  std::string text;
  bool ended = WaitSpawned(s, boundSeconds, &status, &text);
  if (output) *output = text;
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The "    NAME    REG_TYPE    DATA" lines of "wine reg query" output.
std::map<std::string, std::string> ParseRegistryValues(const std::string& output) {
  std::map<std::string, std::string> values;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t type = line.find("    REG_");
    if (type == std::string::npos) continue;
    size_t start = line.find_first_not_of(' ');
    size_t data = line.find("    ", type + 4);
    values[line.substr(start, type - start)] = data == std::string::npos ? "" : line.substr(data + 4);
  }
  return values;
}

}  // namespace

std::string WinBuild() { return Env("TOVIK_WIN_BUILD", Env("TOVIK_BUILD", "build") + "/win"); }
std::string HostBuild() { return Env("TOVIK_HOST_BUILD", Env("TOVIK_BUILD", "build") + "/host"); }
std::string SetupStub() { return WinBuild() + "/run/setup.exe"; }
std::string HelperProgram(const std::string& name) {
  return std::filesystem::absolute(WinBuild() + "/tests/e2e/programs/" + name + ".exe");
}

std::string DriveC() { return Env("WINEPREFIX", Env("HOME") + "/.wine") + "/drive_c"; }

std::string ToUnixPath(const std::string& windowsPath) {
  std::string rest = windowsPath.size() >= 2 && windowsPath[1] == ':' ? windowsPath.substr(2) : windowsPath;
  for (char& c : rest)
    if (c == '\\') c = '/';
  return DriveC() + rest;
}

std::string ToWindowsPath(const std::string& unixPath) {
  std::string root = DriveC();
  bool inDriveC = unixPath.compare(0, root.size(), root) == 0;
  std::string rest = inDriveC ? unixPath.substr(root.size()) : unixPath;
  for (char& c : rest)
    if (c == '/') c = '\\';
  // Wine's Z: drive is the host's root folder.
  return (inDriveC ? "C:" : "Z:") + (rest.empty() ? std::string("\\") : rest);
}

RunResult RunWindows(const std::string& program, const std::string& arguments, const std::string& workingDir,
                     int boundSeconds, const std::vector<std::string>& extraEnvironment) {
  Spawned s = SpawnThroughLauncher(program, arguments, workingDir, extraEnvironment);
  if (s.pid < 0) return RunResult();
  int status = 0;
  std::string output;
  bool ended = WaitSpawned(s, boundSeconds, &status, &output);
  return ResultOf(ended, status, output);
}

BackgroundRun::BackgroundRun(const std::string& program, const std::string& arguments,
                             const std::string& workingDir) {
  Spawned s = SpawnThroughLauncher(program, arguments, workingDir);
  pid_ = s.pid;
  outputFd_ = s.fd;
}

BackgroundRun::~BackgroundRun() { Wait(); }

RunResult BackgroundRun::Wait(int boundSeconds) {
  if (waited_ || pid_ < 0) return result_;
  waited_ = true;
  Spawned s{pid_, outputFd_};
  int status = 0;
  std::string output;
  bool ended = WaitSpawned(s, boundSeconds, &status, &output);
  result_ = ResultOf(ended, status, output);
  return result_;
}

Conversation StartConversation(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"wine", program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Spawned s = Spawn(argv, {}, DriveC(), true);
  return Conversation{s.pid, s.input, s.fd};
}

bool PollUntil(const std::function<bool()>& condition, int boundSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool ReadRegistryValue(const std::string& key, const std::string& name, std::string* value) {
  std::string output;
  if (!RunHost({"wine", "reg", "query", key, "/v", name}, 60, &output)) return false;
  std::map<std::string, std::string> values = ParseRegistryValues(output);
  auto found = values.find(name);
  if (found == values.end()) return false;
  *value = found->second;
  return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool RunReg(const std::string& arguments) {
  RunResult run = RunWindows("C:\\windows\\system32\\reg.exe", arguments, "", 60);
  return run.finished && run.exitCode == 0;
}

std::string ShellFolder(const std::string& name) {
  std::string folder;
  ReadRegistryValue("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", name, &folder);
  return folder;
}

std::map<std::string, std::string> ReadRegistryValues(const std::string& key) {
  std::string output;
  if (!RunHost({"wine", "reg", "query", key}, 60, &output)) return {};
  return ParseRegistryValues(output);
}

bool DeleteRegistryValue(const std::string& key, const std::string& name) {
  RunHost({"wine", "reg", "delete", key, "/v", name, "/f"}, 60);
  std::string ignored;
  return !ReadRegistryValue(key, name, &ignored);
}

SeparatePrefix::SeparatePrefix(const std::string& name) {
  const char* saved = getenv("WINEPREFIX");
  hadSaved_ = saved != nullptr;
  if (saved) saved_ = saved;
  std::string prefix = std::filesystem::absolute(Env("WINEPREFIX", Env("TOVIK_BUILD", "build") + "/wineprefix") + "-" + name);
  setenv("WINEPREFIX", prefix.c_str(), 1);
  // A server left over from an interrupted run would not be ours to configure.
  RunHost({"wineserver", "-k"});
  RunHost({"wineserver", "-w"});
  // Made (when missing) and started as the scripts make and start every prefix.
  ok_ = RunHost({"bash", "-c", "top=\"$1\"; source \"$top/scripts/wine-env\"; wine_prefix_start", "bash", TOVIK_SOURCE_DIR},
                300, nullptr, {"TOVIK_WINEPREFIX=" + prefix});
}

SeparatePrefix::~SeparatePrefix() {
  RunHost({"wineserver", "-k"});
  if (setDisplay_ && savedDisplay_.empty()) unsetenv("DISPLAY");
  if (setDisplay_ && !savedDisplay_.empty()) setenv("DISPLAY", savedDisplay_.c_str(), 1);
  if (hadSaved_)
    setenv("WINEPREFIX", saved_.c_str(), 1);
  else
    unsetenv("WINEPREFIX");
}

bool SeparatePrefix::StartServer() {
  if (!RunHost({"wineserver", "-p"})) return false;
  // The first program of a session starts Wine's services: here, not inside a test's run.
  return RunHost({"wine", "cmd", "/c", "exit"});
}

bool SeparatePrefix::MapDrive(char letter, const std::string& unixFolder, const std::string& type) {
  std::string drive = std::string(1, letter) + ":";
  std::string link = Env("WINEPREFIX") + "/dosdevices/" + drive;
  std::error_code error;
  std::filesystem::remove(link, error);
  std::filesystem::create_directory_symlink(std::filesystem::absolute(unixFolder), link, error);
  if (error) return false;
  if (!RunHost({"wine", "reg", "add", "HKLM\\Software\\Wine\\Drives", "/v", drive, "/d", type, "/f"})) return false;
  RunHost({"wineserver", "-k"});
  RunHost({"wineserver", "-w"});
  return StartServer();
}

bool SeparatePrefix::UseXDisplay(const std::string& display, const std::string& desktop) {
  if (!setDisplay_) savedDisplay_ = Env("DISPLAY");
  setDisplay_ = true;
  setenv("DISPLAY", display.c_str(), 1);
  if (!RunHost({"wine", "reg", "add", "HKCU\\Software\\Wine\\Drivers", "/v", "Graphics", "/d", "x11", "/f"}))
    return false;
  const std::string explorer = "HKCU\\Software\\Wine\\Explorer";
  if (desktop.empty()) {
    RunHost({"wine", "reg", "delete", explorer, "/v", "Desktop", "/f"});  // fails when it is not there
  } else if (!RunHost({"wine", "reg", "add", explorer, "/v", "Desktop", "/d", "Default", "/f"}) ||
             !RunHost({"wine", "reg", "add", explorer + "\\Desktops", "/v", "Default", "/d", desktop, "/f"})) {
    return false;
  }
  RunHost({"wineserver", "-k"});
  RunHost({"wineserver", "-w"});
  return StartServer();
}

bool WriteBytes(const std::string& unixPath, const std::vector<uint8_t>& bytes) {
  std::ofstream out(unixPath, std::ios::binary | std::ios::trunc);
  out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
  return (bool)out;
}

std::vector<uint8_t> ReadBytes(const std::string& unixPath) {
  std::ifstream in(unixPath, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& windowsPath) {
  std::vector<uint8_t> bytes = ReadBytes(ToUnixPath(windowsPath));
  return std::string(bytes.begin(), bytes.end());
}

bool FileExistsOnHost(const std::string& unixPath) { return std::filesystem::exists(unixPath); }

std::string FreshFolder(const std::string& name) {
  std::string windowsPath = "C:\\tovik_e2e\\" + name;
  std::error_code ignored;
  std::filesystem::remove_all(ToUnixPath(windowsPath), ignored);
  std::filesystem::create_directories(ToUnixPath(windowsPath));
  return windowsPath;
}

bool CopyIntoPrefix(const std::string& unixSource, const std::string& windowsTarget) {
  std::error_code error;
  std::filesystem::copy_file(unixSource, ToUnixPath(windowsTarget),
                             std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}

}  // namespace e2e
