// Running Windows programs of the build under the project's Wine prefix, from host tests.
// The environment comes from scripts/test (WINEPREFIX and the rest of scripts/wine-env, with a
// persistent wineserver); TOVIK_WIN_BUILD and TOVIK_HOST_BUILD name the two build folders.
#pragma once

#include <stdint.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace e2e {

// Folders and programs of the builds.
std::string WinBuild();
std::string HostBuild();
std::string SetupStub();                        // the bare setup.exe, no package
std::string HelperProgram(const std::string& name);  // tests/e2e/programs/NAME.exe, absolute

// The prefix's C: drive, and the mapping of C:\ paths to it and back.
std::string DriveC();
std::string ToUnixPath(const std::string& windowsPath);     // "C:\a\b" -> ".../drive_c/a/b"
// The reverse: C:\ for paths in drive_c, Z:\ (the host's root) for any other absolute path.
std::string ToWindowsPath(const std::string& unixPath);

struct RunResult {
  bool finished = false;  // false: could not be started, or killed at the safety bound
  long exitCode = 0;      // the program's full 32-bit exit code, as a signed value
  std::string output;     // what the launcher printed besides the exit line
};

// Runs program (a C:\ path) with the exact command-line text arguments under Wine, through
// exitcode.exe so that the whole exit code comes back; workingDir (a C:\ path) may be empty.
// Waits at most boundSeconds (a safety bound against a hung program, never a measurement).
// extraEnvironment holds NAME=VALUE texts added to the environment of the run.
RunResult RunWindows(const std::string& program, const std::string& arguments,
                     const std::string& workingDir = "", int boundSeconds = 120,
                     const std::vector<std::string>& extraEnvironment = {});

// A Windows program started without waiting; the destructor waits for it (and kills it once the
// bound has passed).
class BackgroundRun {
 public:
  BackgroundRun(const std::string& program, const std::string& arguments, const std::string& workingDir = "");
  ~BackgroundRun();
  // Waits for the end; the result as RunWindows gives it.
  RunResult Wait(int boundSeconds = 120);

 private:
  int pid_ = -1;
  int outputFd_ = -1;
  bool waited_ = false;
  RunResult result_;
};

// A Windows program (a Unix path) under Wine that answers on its standard output what it reads on
// its standard input: both pipes are the caller's to use and close (output is non-blocking);
// standard error is dropped. pid is -1 when it could not be started.
struct Conversation {
  int pid = -1;
  int input = -1;
  int output = -1;
};
Conversation StartConversation(const std::string& program, const std::vector<std::string>& arguments);

// Polls condition until it holds or boundSeconds pass; gives the last answer.
bool PollUntil(const std::function<bool()>& condition, int boundSeconds = 30);

// text in double quotes: one argument of a Windows command line.
std::string Quoted(const std::string& text);

// reg.exe of the prefix with a command line of its own, to prepare or clear registry state; true
// when it exits with 0.
bool RunReg(const std::string& arguments);

// A registry value read with "wine reg query"; false when the key or value is missing.
bool ReadRegistryValue(const std::string& key, const std::string& name, std::string* value);

// Every value of a registry key by name (data as "wine reg query" prints it); empty when the key
// is missing.
std::map<std::string, std::string> ReadRegistryValues(const std::string& key);
// Removes one value with "wine reg delete"; true when it is gone.
bool DeleteRegistryValue(const std::string& key, const std::string& name);
// A folder of the user's shell as the prefix names it (a value of the Shell Folders key, such as
// "Programs" or "Desktop"); empty when it has none.
std::string ShellFolder(const std::string& name);

// A Wine prefix of its own, for a test that must restart the wineserver: drive types are read
// when a session starts, and every new session performs the pending restart work of its prefix,
// which the shared prefix must never see by surprise. The prefix lies beside the shared one and
// is named after it, as wineprefix-NAME (wineprefix64-NAME for the 64-bit runs), with the shared
// one's architecture; it is made when missing. While the object lives, WINEPREFIX names it, so
// everything above (DriveC, RunWindows, ...) works in it; it runs its own persistent server,
// stopped by the destructor.
class SeparatePrefix {
 public:
  explicit SeparatePrefix(const std::string& name);
  ~SeparatePrefix();
  bool ok() const { return ok_; }
  // Makes drive letter (a to y) the host folder unixFolder, of the given type ("cdrom",
  // "floppy", "network" or "hd"), and restarts the session so that the type counts.
  bool MapDrive(char letter, const std::string& unixFolder, const std::string& type);
  // Makes the prefix draw on the X display of that name (":N") in place of the null driver,
  // and restarts the session on it; DISPLAY names it until the object goes. With a desktop size
  // ("1024x768") every program of the session runs inside one virtual desktop window of that
  // size (no window manager needed; activation and focus as on Windows); without one, each
  // top-level window is an X window of its own.
  bool UseXDisplay(const std::string& display, const std::string& desktop = "");

 private:
  bool StartServer();
  std::string saved_;
  bool hadSaved_ = false;
  bool setDisplay_ = false;
  std::string savedDisplay_;  // DISPLAY before UseXDisplay, empty when unset
  bool ok_ = false;
};

// Files on the host side.
bool WriteBytes(const std::string& unixPath, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& unixPath);
// The whole file at a C:\ path as text; empty when it cannot be read.
std::string ReadText(const std::string& windowsPath);
bool FileExistsOnHost(const std::string& unixPath);
// A fresh folder C:\tovik_e2e\NAME (emptied first); gives its C:\ path.
std::string FreshFolder(const std::string& name);
// Copies a host file into the prefix (a C:\ path); false on failure.
bool CopyIntoPrefix(const std::string& unixSource, const std::string& windowsTarget);

}  // namespace e2e
