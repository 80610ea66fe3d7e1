#include "wizard/shorten_path.h"

#include <gtest/gtest.h>

#include <string.h>

struct ShortenCase {
  const char* text;
  size_t limit;
  const char* expected;
};

TEST(ShortenPath, Table) {
  const ShortenCase cases[] = {
      {"C:\\Program Files\\Some Folder\\Sub\\file.txt", 30, "C:\\Program Files\\...\\file.txt"},
      // Short enough already, exactly at the limit, or nothing to shorten.
      {"C:\\short\\file.txt", 30, "C:\\short\\file.txt"},
      {"C:\\abcdefghij\\klmnopq\\file.txt", 30, "C:\\abcdefghij\\klmnopq\\file.txt"},
      {"a-very-long-file-name-without-any-folder.txt", 10, "a-very-long-file-name-without-any-folder.txt"},
      {"C:\\ab\\a-very-long-file-name-in-a-short-folder.txt", 10,
       "C:\\ab\\a-very-long-file-name-in-a-short-folder.txt"},
      // The first backslash always stays, even when the tail alone exceeds the limit.
      {"C:\\Program Files\\Vendor\\a-long-file-name.dll", 20, "C:\\...\\a-long-file-name.dll"},
      // A folder lying fewer than 4 characters before the last backslash is not kept on its own.
      {"C:\\Program\\Fo\\S\\file.txt", 20, "C:\\Program\\...\\file.txt"},
      // A network path: the head ends at its first backslash.
      {"\\\\server\\share\\folder\\deeper\\file.txt", 25, "\\\\server\\share\\...\\file.txt"},
  };
  for (const ShortenCase& c : cases) {
    char text[256];
    strcpy(text, c.text);
    ShortenPath(text, c.limit);
    EXPECT_STREQ(text, c.expected) << c.text << " limit " << c.limit;
  }
}
