// The build's checks of the program image: too large, holding the package signature, or with
// its resources elsewhere than in the last section.
#include <gtest/gtest.h>

#include <stdio.h>

#include <cstring>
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

void Put(std::vector<unsigned char>* image, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) (*image)[at + i] = (unsigned char)(value >> (8 * i));
}

// A program image of size bytes (0x90 where no header is): PE32 headers and one section, the
// resources, from offset 0x200 to the end.
std::vector<unsigned char> ProgramImage(size_t size) {
  std::vector<unsigned char> image(size, 0x90);
  image[0] = 'M';
  image[1] = 'Z';
  Put(&image, 60, 0x40, 4);
  Put(&image, 0x40, 0x00004550, 4);  // "PE\0\0"
  Put(&image, 0x46, 1, 2);           // one section
  Put(&image, 0x54, 224, 2);         // the optional header's size
  Put(&image, 0x58, 0x10B, 2);       // PE32
  Put(&image, 0x58 + 92, 16, 4);     // data directories
  Put(&image, 0x58 + 96 + 16, 0x1000, 4);  // the resources' address
  memset(&image[0x138], 0, 40);
  memcpy(&image[0x138], ".rsrc", 5);
  Put(&image, 0x138 + 12, 0x1000, 4);
  Put(&image, 0x138 + 16, (uint32_t)(size - 0x200), 4);
  Put(&image, 0x138 + 20, 0x200, 4);
  return image;
}

}  // namespace

TEST(StubCheck, SizeAndSignature) {
  const unsigned char signature[6] = {0x77, 0x77, 0x67, 0x54, 0x29, 0x48};
  std::vector<unsigned char> image = ProgramImage(1000);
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
  EXPECT_EQ(CheckStub(ProgramImage(143360), &printed), 0);
  EXPECT_EQ(printed.find("above the budget"), std::string::npos) << printed;
  EXPECT_EQ(CheckStub(ProgramImage(143361), &printed), 0);
  EXPECT_NE(printed.find("setup stub is 143361 bytes, above the budget of 143,360"), std::string::npos) << printed;
  EXPECT_EQ(CheckStub(ProgramImage(180000)), 0);
  EXPECT_NE(CheckStub(ProgramImage(180001), &printed), 0);
  EXPECT_NE(printed.find("above the limit of 180,000"), std::string::npos) << printed;
}

TEST(StubCheck, TheResourcesMustBeTheLastSectionAndEndTheFile) {
  std::string printed;
  EXPECT_EQ(CheckStub(ProgramImage(2048), &printed), 0) << printed;

  std::vector<unsigned char> relocationsLast = ProgramImage(2048);
  Put(&relocationsLast, 0x46, 2, 2);
  memset(&relocationsLast[0x160], 0, 40);
  memcpy(&relocationsLast[0x160], ".reloc", 6);
  Put(&relocationsLast, 0x160 + 12, 0x2000, 4);
  Put(&relocationsLast, 0x138 + 16, 0x200, 4);
  Put(&relocationsLast, 0x160 + 16, 0x400, 4);
  Put(&relocationsLast, 0x160 + 20, 0x400, 4);
  EXPECT_NE(CheckStub(relocationsLast, &printed), 0);
  // CMake wraps its messages: the parts are looked for one by one.
  EXPECT_NE(printed.find("the resource section is not the image's last section"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\".reloc\""), std::string::npos) << printed;

  std::vector<unsigned char> trailing = ProgramImage(2048);
  Put(&trailing, 0x138 + 16, 0x400, 4);
  EXPECT_NE(CheckStub(trailing, &printed), 0);
  EXPECT_NE(printed.find("512 bytes follow the resource section"), std::string::npos) << printed;

  EXPECT_NE(CheckStub(std::vector<unsigned char>(2048, 0x90), &printed), 0);
  EXPECT_NE(printed.find("not a Windows program image"), std::string::npos) << printed;
}
