// A fresh folder under the Wine prefix's temporary folder for one test, removed afterwards.
#pragma once
#include <windows.h>

#include <string>

class ScratchFolder {
 public:
  explicit ScratchFolder(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    root_ = std::string(temp) + "tovik_" + name;
    Remove(root_);
    CreateDirectoryA(root_.c_str(), NULL);
  }
  ~ScratchFolder() { Remove(root_); }
  // The full path of a name inside the folder; "" gives the folder itself.
  std::string Path(const std::string& name) const { return name.empty() ? root_ : root_ + "\\" + name; }

 private:
  static void Remove(const std::string& path) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((path + "\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string child = path + "\\" + name;
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          Remove(child);
        else
          DeleteFileA(child.c_str());
      } while (FindNextFileA(h, &found));
      FindClose(h);
    }
    RemoveDirectoryA(path.c_str());
  }
  std::string root_;
};
