// What the package tests share: the run-wide buffers the package code expects, a scratch folder
// per test, and small byte helpers for the fixtures the tests make.
#pragma once
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/store.h"
#include "package/stream.h"
#include "package/texts.h"
#include "package/volumes.h"
#include "state/run_state.h"
#include "state/wizard_hooks.h"
#include "state/wizard_state.h"

typedef std::vector<uint8_t> Bytes;

// Fresh run-wide state for one test: zeroed path buffers, nothing loaded, no stream open, and a
// folder of its own under the test temp dir.
class PackageTest : public testing::Test {
 protected:
  void SetUp() override {
    for (char* buffer : {source_, package_, install_, scratch_, error_}) buffer[0] = '\0';
    ResetRunState();
    g_run.sourcePath = source_;
    g_run.packagePath = package_;
    g_run.installDirectory = install_;
    g_run.scratchPath = scratch_;
    g_run.errorFileName = error_;
    g_run.screenWidth = 1024;
    g_run.screenHeight = 768;
    ResetWizardState();
    ResetWizardHooks();
    FreePackage();
    CloseDataStream();
    ResetStreamState();
    std::string pattern = testing::TempDir() + "tovik_package_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder_ = name.data();
  }
  void TearDown() override {
    ResetWizardHooks();
    CloseDataStream();
    FreePackage();
    std::string command = "rm -rf '" + folder_ + "'";
    (void)system(command.c_str());
  }
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }
  void SetSource(const std::string& path) { snprintf(source_, sizeof source_, "%s", path.c_str()); }

  std::string folder_;
  char source_[PathCapacity], package_[PathCapacity], install_[PathCapacity], scratch_[PathCapacity],
      error_[PathCapacity];
};

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

inline Bytes ReadBytes(const std::string& path) {
  Bytes bytes;
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return bytes;
  int c;
  while ((c = fgetc(file)) != EOF) bytes.push_back((uint8_t)c);
  fclose(file);
  return bytes;
}

inline void PutU32(Bytes* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back((uint8_t)(value >> (8 * i)));
}

inline Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Reproducible bytes that compress a little but not to nothing.
inline Bytes SampleData(size_t count, uint32_t seed = 1) {
  Bytes data(count);
  uint32_t state = seed;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    data[i] = (uint8_t)((state >> 16) % 23 + 'a');
  }
  return data;
}
