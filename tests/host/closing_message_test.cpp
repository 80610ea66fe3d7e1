// The closing message's scrambling undone: a table of small cases, and the program's own message
// equal to the text it was made from.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "wizard/closing_message.h"

namespace {

struct Case {
  const char* name;
  std::vector<uint8_t> stored;
  uint8_t key;
  size_t capacity;
  std::string expected;
};

TEST(ClosingMessage, UnscrambleTable) {
  // The key turns right by one bit before each byte: 0x01 gives 0x80, 0x40, 0x20, ...
  const Case cases[] = {
      {"empty store", {}, 0x01, 16, ""},
      {"only the extra last byte", {0x55}, 0x01, 16, ""},
      {"key 0x01", {0x80 ^ 'O', 0x40 ^ 'k', 0x20 ^ '!', 0x99}, 0x01, 16, "Ok!"},
      {"key wraps to the top bit", {0x80 ^ 'a', 0x40 ^ 'b', 0x00}, 0x01, 16, "ab"},
      {"key 0x03 keeps both bits turning", {0x81 ^ 'x', 0xC0 ^ 'y', 0x60 ^ 'z', 0x30}, 0x03, 16, "xyz"},
      {"zero key from zero", {'h', 'i', 0x00}, 0x00, 16, "hi"},
      {"cut to the capacity", {0x80 ^ 'O', 0x40 ^ 'k', 0x20 ^ '!', 0x99}, 0x01, 3, "Ok"},
      {"one byte of capacity", {0x80 ^ 'O', 0x00}, 0x01, 1, ""},
  };
  for (const Case& c : cases) {
    char out[16];
    memset(out, 'X', sizeof out);
    size_t length = UnscrambleText(out, c.capacity, c.stored.data(), c.stored.size(), c.key);
    EXPECT_EQ(std::string(out), c.expected) << c.name;
    EXPECT_EQ(length, c.expected.size()) << c.name;
  }
}

TEST(ClosingMessage, IsTheTextItWasMadeFrom) {
  std::ifstream file(TOVIK_SOURCE_DIR "/wizard/closing_message.txt", std::ios::binary);
  ASSERT_TRUE(file) << "wizard/closing_message.txt";
  std::stringstream text;
  text << file.rdbuf();
  std::string expected = text.str();
  while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r')) expected.pop_back();

  char message[ClosingMessageCapacity];
  GetClosingMessage(message);
  EXPECT_EQ(std::string(message), expected);
  EXPECT_FALSE(expected.empty());
  EXPECT_LT(expected.size(), ClosingMessageCapacity);
}

}  // namespace
