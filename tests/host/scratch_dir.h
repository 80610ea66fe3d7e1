// A fresh folder under the system's temporary folder for a builder test, removed with its
// contents at the end.
#pragma once
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

struct ScratchDir {
  std::string path;
  ScratchDir() {
    char pattern[] = "/tmp/builder_test_XXXXXX";
    path = mkdtemp(pattern);
  }
  ~ScratchDir() { system(("rm -rf '" + path + "'").c_str()); }
  // Writes a file (its folders made first); gives its full path.
  std::string Write(const std::string& name, const std::string& content) const {
    std::string full = path + "/" + name;
    system(("mkdir -p '" + full.substr(0, full.find_last_of('/')) + "'").c_str());
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& content) const {
    return Write(name, std::string(content.begin(), content.end()));
  }
};
