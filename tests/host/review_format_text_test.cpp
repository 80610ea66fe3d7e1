// Package texts are formats: a width or precision written in a package must neither overflow the
// number it is read into nor drive a pad loop for billions of rounds.
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"

namespace {

TEST(FormatTextWidths, HugeWidthsAndPrecisionsStayBoundedByTheBuffer) {
  struct Case {
    const char* format;
    FormatArg arg;
    const char* expected;
  } cases[] = {
      {"[%99999999999999999999d]", NumberArg(7), "[      "},
      {"[%.99999999999999999999d]", NumberArg(7), "[000000"},
      {"[%2147483647s]", TextArg("x"), "[      "},
      {"[%4294967296x]", UnsignedArg(255), "[      "},
      {"[%99999999999.99999999999s]", TextArg("abc"), "[      "},
  };
  for (const Case& c : cases) {
    char out[8];
    size_t n = FormatText(out, sizeof out, c.format, &c.arg, 1);
    EXPECT_EQ(std::string(out), c.expected) << c.format;
    EXPECT_EQ(n, 7u) << c.format;
  }
  // A width that fits the buffer still pads as written.
  char out[32];
  FormatArg seven = NumberArg(7);
  FormatText(out, sizeof out, "[%5d]", &seven, 1);
  EXPECT_STREQ(out, "[    7]");
}

}  // namespace
