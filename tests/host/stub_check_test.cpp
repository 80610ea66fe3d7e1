// The build's checks of the program image: too large, or holding the package signature.
#include <gtest/gtest.h>

#include <stdio.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs the check on an image; gives its exit status and, in *output, what it printed.
int CheckStub(const std::vector<unsigned char>& image, std::string* output = nullptr) {
  std::string path = testing::TempDir() + "stub_check.exe";
  std::ofstream(path, std::ios::binary).write((const char*)image.data(), (std::streamsize)image.size());
  std::string command = "cmake -DSTUB=" + path + " -P " TOVIK_SOURCE_DIR "/cmake/check_stub.cmake 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  std::string printed;
  while (fgets(buffer, sizeof buffer, pipe)) printed += buffer;
  if (output) *output = printed;
  return pclose(pipe);
}

}  // namespace

TEST(StubCheck, SizeAndSignature) {
  const unsigned char signature[6] = {0x77, 0x77, 0x67, 0x54, 0x29, 0x48};
  std::vector<unsigned char> image(1000, 0x90);
  EXPECT_EQ(CheckStub(image), 0);

  std::vector<unsigned char> withSignature = image;
  std::copy(signature, signature + 6, withSignature.begin() + 501);
  EXPECT_NE(CheckStub(withSignature), 0);

  // The same hex digits across byte boundaries are not the signature.
  std::vector<unsigned char> shifted = image;
  const unsigned char nibbles[7] = {0x97, 0x77, 0x76, 0x75, 0x42, 0x94, 0x89};
  std::copy(nibbles, nibbles + 7, shifted.begin() + 300);
  EXPECT_EQ(CheckStub(shifted), 0);

  // Above the budget the build goes on with a warning; above the limit it fails.
  std::string printed;
  EXPECT_EQ(CheckStub(std::vector<unsigned char>(143360, 0x90), &printed), 0);
  EXPECT_EQ(printed.find("above the budget"), std::string::npos) << printed;
  EXPECT_EQ(CheckStub(std::vector<unsigned char>(143361, 0x90), &printed), 0);
  EXPECT_NE(printed.find("setup stub is 143361 bytes, above the budget of 143,360"), std::string::npos) << printed;
  EXPECT_EQ(CheckStub(std::vector<unsigned char>(180000, 0x90)), 0);
  EXPECT_NE(CheckStub(std::vector<unsigned char>(180001, 0x90), &printed), 0);
  EXPECT_NE(printed.find("above the limit of 180,000"), std::string::npos) << printed;
}
