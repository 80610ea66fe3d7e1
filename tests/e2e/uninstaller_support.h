// What the uninstaller's end-to-end tests share: installing a package quietly with the real
// uninstaller inside, running that uninstaller, a font file to register, and snapshots of the
// prefix (files under drive_c, HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER) to compare before and
// after.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "harness/packages.h"
#include "harness/wine.h"

namespace e2e {

inline std::string UninstallerImage() { return std::filesystem::absolute(WinBuild() + "/uninstaller/uninstall.exe"); }
inline std::string E2eLibrary(const std::string& name) {
  return std::filesystem::absolute(WinBuild() + "/tests/e2e/programs/" + name + ".dll");
}
inline std::string SourceDir() { return TOVIK_SOURCE_DIR; }

inline std::string WithLog(RunResult* run, const std::string& logPath) {
  Bytes log = ReadBytes(ToUnixPath(logPath));
  run->output += "\nlog " + logPath + ":\n" + std::string(log.begin(), log.end());
  return run->output;
}

// Writes a file at a C:\ path, making its folders first.
inline bool PlaceFile(const std::string& windowsPath, const Bytes& bytes) {
  std::string path = ToUnixPath(windowsPath);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  return WriteBytes(path, bytes);
}

// Installs the package quietly into installDir; the run's log is added to its output.
inline RunResult InstallQuietly(const std::string& dir, const std::string& setupName, const Bytes& package,
                                const std::string& installDir) {
  std::string setup = dir + "\\" + setupName;
  EXPECT_TRUE(WriteSetupFile(setup, package));
  std::string log = dir + "\\" + setupName + ".log";
  RunResult run = RunWindows(setup, "/Q /I \"" + installDir + "\" /L \"" + log + "\"", dir);
  WithLog(&run, log);
  return run;
}

// Runs an uninstaller with arguments and a log in logDir; the log is added to the output.
inline RunResult RunUninstaller(const std::string& uninstaller, const std::string& arguments,
                                const std::string& logDir, const std::string& logName = "uninstall.log") {
  std::string log = logDir + "\\" + logName;
  RunResult run = RunWindows(uninstaller, arguments + " /L \"" + log + "\"", logDir);
  WithLog(&run, log);
  return run;
}

// The uninstaller's own copy deletes it after the run: polled, never waited for by time.
inline bool GoneSoon(const std::string& windowsPath) {
  return PollUntil([&] { return !FileExistsOnHost(ToUnixPath(windowsPath)); }, 30);
}

inline void Put16(Bytes* b, uint16_t v) {
  b->push_back((uint8_t)(v >> 8));
  b->push_back((uint8_t)v);
}
inline void Put32(Bytes* b, uint32_t v) {
  Put16(b, (uint16_t)(v >> 16));
  Put16(b, (uint16_t)v);
}

// A TrueType file of one table, "name", holding a Macintosh full name: what the installer reads
// to name the font's registry value.
inline Bytes FontFile(const std::string& fullName) {
  Bytes f;
  Put32(&f, 0x00010000);
  Put16(&f, 1);
  Put16(&f, 16);
  Put16(&f, 0);
  Put16(&f, 0);
  f.insert(f.end(), {'n', 'a', 'm', 'e'});
  Put32(&f, 0);
  Put32(&f, 28);                           // the name table's offset
  Put32(&f, 18 + (uint32_t)fullName.size());
  Put16(&f, 0);                            // format
  Put16(&f, 1);                            // one record
  Put16(&f, 18);                           // strings after the header and the record
  for (uint16_t v : {1, 0, 0, 4}) Put16(&f, v);
  Put16(&f, (uint16_t)fullName.size());
  Put16(&f, 0);
  f.insert(f.end(), fullName.begin(), fullName.end());
  return f;
}

struct PrefixSnapshot {
  std::map<std::string, std::string> files;  // drive_c path -> size and contents
  std::map<std::string, std::string> keys;   // registry key -> its values as exported
};

// Every file and folder under drive_c except the temporary folders (the uninstaller's copy
// waits there for the restart) and the folders named in skip.
inline void SnapshotFiles(PrefixSnapshot* s, const std::set<std::string>& skip) {
  std::string root = DriveC();
  for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator();
       ++it) {
    std::string path = it->path().string().substr(root.size());
    if (path.find("/Temp") != std::string::npos || skip.count(path)) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_symlink() || it->is_directory()) {
      s->files[path] = "folder";
      continue;
    }
    // Small files by their contents (a file rewritten with the same bytes is the same), large
    // ones (the system's own) by size and time.
    auto size = it->file_size();
    std::string fact = std::to_string(size) + ":";
    if (size <= 65536) {
      std::ifstream in(it->path(), std::ios::binary);
      std::stringstream contents;
      contents << in.rdbuf();
      fact += std::to_string(std::hash<std::string>()(contents.str()));
    } else {
      fact += std::to_string(it->last_write_time().time_since_epoch().count());
    }
    s->files[path] = fact;
  }
}

// A registry root as "reg export" writes it (UTF-16, read here as single-byte text), by key.
// Left out: the machine's Hardware and System branches and the user's Software\Wine, which Wine
// writes itself as devices and displays appear in a session (installer and uninstaller write
// there only the pending restart operations, where the uninstaller's copy schedules its own
// deletion).
inline void SnapshotRegistry(PrefixSnapshot* s, const std::string& root, const std::string& scratch) {
  std::string file = scratch + "\\" + root + ".reg";
  EXPECT_TRUE(RunReg("export " + root + " \"" + file + "\" /y")) << root;
  Bytes bytes = ReadBytes(ToUnixPath(file));
  std::string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    if (bytes[i] != '\r' && (bytes[i] || bytes[i + 1])) text += (char)bytes[i];
  std::istringstream lines(text);
  std::string line, key;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] == '[') {
      bool wines = line.rfind("[HKEY_LOCAL_MACHINE\\System", 0) == 0 || line.rfind("[HKEY_LOCAL_MACHINE\\Hardware", 0) == 0 ||
                   line.rfind("[HKEY_CURRENT_USER\\Software\\Wine", 0) == 0;
      key = wines ? "" : line;
      if (!key.empty()) s->keys[key];
      continue;
    }
    if (!key.empty()) s->keys[key] += line + "\n";
  }
}

inline PrefixSnapshot TakeSnapshot(const std::string& scratch, const std::set<std::string>& skip) {
  PrefixSnapshot s;
  SnapshotRegistry(&s, "HKLM", scratch);
  SnapshotRegistry(&s, "HKCU", scratch);
  SnapshotFiles(&s, skip);
  return s;
}

// The differences between two snapshots, one line each; empty when they are equal.
inline std::string Differences(const PrefixSnapshot& before, const PrefixSnapshot& after) {
  std::string out;
  auto compare = [&out](const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b,
                        const char* kind) {
    for (const auto& [name, value] : a) {
      auto found = b.find(name);
      if (found == b.end())
        out += std::string("gone ") + kind + ": " + name + "\n";
      else if (found->second != value)
        out += std::string("changed ") + kind + ": " + name + "\n  before: " + value + "  after: " + found->second + "\n";
    }
    for (const auto& [name, value] : b)
      if (!a.count(name)) out += std::string("added ") + kind + ": " + name + "\n" + value;
  };
  compare(before.files, after.files, "file");
  compare(before.keys, after.keys, "key");
  return out;
}

}  // namespace e2e
