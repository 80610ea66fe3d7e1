/*
 * Checks the text helpers on small stack buffers, so that truncation and padding show in the
 * result. Copying, appending and formatting take the whole buffer size, keep one byte for the
 * terminator and cut what does not fit; the returned count is that of the characters then in the
 * buffer. Formatting takes an array of arguments with its count, and the tables pass one argument
 * at a time. The backslash rules are checked from both sides, adding and removing, on the same
 * inputs.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <string>

TEST(BoundedText, CopyAndAppendNeverOverrun) {
  char buffer[8];
  EXPECT_EQ(CopyText(buffer, sizeof buffer, "abcdefghij"), 7u);
  EXPECT_STREQ(buffer, "abcdefg");
  CopyText(buffer, sizeof buffer, "abc");
  // The result is the whole length after appending, not the part added: 3 characters stood there,
  // 4 of the 7 new ones fit, and 7 comes back.
  EXPECT_EQ(AppendText(buffer, sizeof buffer, "defghij"), 7u);
  EXPECT_STREQ(buffer, "abcdefg");
  EXPECT_EQ(CopyText(buffer, sizeof buffer, nullptr), 0u);
  EXPECT_STREQ(buffer, "");
}

TEST(BoundedText, FormatFillsOnlyTheArgumentsGiven) {
  struct Case {
    const char* format;
    FormatArg arg;
    const char* expected;
  } cases[] = {
      {"Please insert disk number %d.", NumberArg(2), "Please insert disk number 2."},
      {"%s%3.3d", TextArg("TovikLaunch"), "TovikLaunch"},  // second placeholder has no argument
      {" (error %4.4X)", UnsignedArg(0x11FD), " (error 11FD)"},
      {".D%2.2d", NumberArg(1), ".D01"},
      {"%d Mb", NumberArg(-12), "-12 Mb"},
      {"%s and %s and %d", TextArg("x"), "x and  and "},
      {"%d", TextArg("a text"), "a text"},  // the argument's own kind decides
      {"100%% %q", NumberArg(1), "100% %q"},
      {"%lu", UnsignedArg(4000000000u), "4000000000"},
  };
  for (const Case& c : cases) {
    char out[64];
    FormatText(out, sizeof out, c.format, &c.arg, 1);
    EXPECT_STREQ(out, c.expected) << c.format;
  }
  FormatArg two[2] = {TextArg("TovikLaunch"), NumberArg(7)};
  char out[16];
  FormatText(out, sizeof out, "%s%3.3d", two, 2);
  EXPECT_STREQ(out, "TovikLaunch007");
  // A size of 5 holds 4 characters and the terminator, although the buffer behind it is larger.
  FormatText(out, 5, "%s%3.3d", two, 2);
  EXPECT_STREQ(out, "Tovi");
}

TEST(PathRules, Backslashes) {
  struct Case {
    const char* in;
    const char* added;
    const char* removed;
  } cases[] = {
      {"", "", ""},         {"C:", "C:\\", "C:"},         {"C:\\", "C:\\", "C:\\"},
      {"D:\\Apps\\", "D:\\Apps\\", "D:\\Apps"}, {"D:\\Apps", "D:\\Apps\\", "D:\\Apps"},
  };
  for (const Case& c : cases) {
    char a[32], r[32];
    CopyText(a, sizeof a, c.in);
    CopyText(r, sizeof r, c.in);
    AddBackslash(a, sizeof a);
    RemoveBackslash(r);
    EXPECT_STREQ(a, c.added) << c.in;
    EXPECT_STREQ(r, c.removed) << c.in;
  }
}

// A width or precision written in a package text neither overflows nor pads for billions of rounds.
TEST(BoundedText, HugeWidthsAndPrecisionsStayBoundedByTheBuffer) {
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
