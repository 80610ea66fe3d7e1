// The tag language of the package's texts, taken apart without any window: the plain text, one
// run per formatted range and the table of links. Platform-neutral, so that it is tested and
// fuzzed on the host.
//
//   link table:  [i32 key][target, NUL-terminated][0..3 fill bytes to a multiple of 4] ...
//                [i32 -1]   (an empty table is the end record alone)
#pragma once
#include <stdint.h>

// The tag-table entries, in the order they are tried.
enum MarkupTag : int32_t {
  TagBold = 0,
  TagItalic = 1,
  TagUnderline = 2,
  TagStrikeOut = 3,
  TagLink = 4,
  TagFontSize = 5,
  TagBlack = 6,
  TagWhite = 7,
  TagRed = 8,
  TagGreen = 9,
  TagBlue = 10,
};
constexpr int MarkupTagCount = 11;
constexpr int32_t LinkTableEnd = -1;

// One formatted range of the plain text: [start, end) in bytes, and the font size in points that
// was current when it closed (read by TagFontSize only).
struct MarkupRun {
  int32_t tag;  // MarkupTag
  int32_t start;
  int32_t end;
  int32_t size;
};

// What one parse gives. Every buffer is sized from the input before the pass and belongs to the
// caller until FreeMarkup.
struct Markup {
  char* plain;  // NUL-terminated, at most as long as the input
  MarkupRun* runs;
  int32_t runCount;
  uint8_t* links;  // link table (format above)
  int32_t linkCount;
};

// Parses text (null counts as empty) into markup. 0 on success; 1 when a buffer could not be
// allocated (markup is then empty).
int ParseMarkup(const char* text, Markup* markup);
// Frees every buffer of markup and leaves it empty. The link table may have been taken before:
// TakeLinks hands it over and leaves null in its place.
void FreeMarkup(Markup* markup);
uint8_t* TakeLinks(Markup* markup);

// The target of the first record of a link table whose key is key, or null.
const char* FindLinkTarget(const uint8_t* links, int32_t key);
