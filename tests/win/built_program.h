// A program of this build tree, for the tests that read the images the build made.
#pragma once
#include <windows.h>

#include <string>

// The path of a file by its path below the tree (for instance "run\\setup.exe"); the tests run
// from tests\win.
inline std::string BuiltProgram(const std::string& below) {
  char path[MAX_PATH];
  GetModuleFileNameA(NULL, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.rfind('\\') + 1) + "..\\..\\" + below;
}
