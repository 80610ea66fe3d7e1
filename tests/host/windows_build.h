// The Windows tree of the same build, for host tests that read its programs (the stub, the
// uninstaller): TOVIK_WIN_BUILD, else the one beside the host tree that holds this program
// (build/host/tests/host/host_tests -> build/win).
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <string>

inline std::string WindowsBuild() {
  if (const char* named = getenv("TOVIK_WIN_BUILD")) return named;
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "";
  std::string path(self, (size_t)length);
  for (int up = 0; up < 4; ++up) path = path.substr(0, path.find_last_of('/'));
  return path + "/win";
}
