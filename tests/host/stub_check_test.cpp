// The build's checks of the program image: too large, or holding the package signature.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

int CheckStub(const std::vector<unsigned char>& image) {
  std::string path = testing::TempDir() + "stub_check.exe";
  std::ofstream(path, std::ios::binary).write((const char*)image.data(), (std::streamsize)image.size());
  std::string command = "cmake -DSTUB=" + path + " -P " TOVIK_SOURCE_DIR "/cmake/check_stub.cmake >/dev/null 2>&1";
  return std::system(command.c_str());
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

  EXPECT_EQ(CheckStub(std::vector<unsigned char>(180000, 0x90)), 0);
  EXPECT_NE(CheckStub(std::vector<unsigned char>(180001, 0x90)), 0);
}
