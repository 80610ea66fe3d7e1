// Bounded text helpers. Every helper takes the capacity of its destination in bytes (terminator
// included) and always leaves a NUL-terminated text; what does not fit is cut.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Copy src (null counts as empty); gives the length stored.
size_t CopyText(char* dst, size_t capacity, const char* src);
// Copy at most count characters of src.
size_t CopyTextPart(char* dst, size_t capacity, const char* src, size_t count);
// Append src to the text in dst; gives the new length.
size_t AppendText(char* dst, size_t capacity, const char* src);
size_t TextLength(const char* text);  // null counts as empty

// ASCII-only, locale-free comparisons (the package's texts are single-byte).
char UpperAscii(char c);
bool TextsEqualNoCase(const char* a, const char* b);
bool StartsWithNoCase(const char* text, const char* prefix);
bool EndsWithNoCase(const char* text, const char* suffix);
const char* FindLastChar(const char* text, char c);  // null when absent
const char* FindText(const char* text, const char* part);

// One argument of FormatText. A placeholder takes the next argument and prints it in the
// argument's own kind: a text placeholder given a number prints the number, and so on. A
// placeholder with no argument left prints nothing. So a package text can never read more,
// or other, arguments than the caller gave.
struct FormatArg {
  enum Kind : uint8_t { Text, Number, Unsigned } kind;
  const char* text;
  int32_t number;
};
inline FormatArg TextArg(const char* t) { return FormatArg{FormatArg::Text, t, 0}; }
inline FormatArg NumberArg(int32_t n) { return FormatArg{FormatArg::Number, nullptr, n}; }
inline FormatArg UnsignedArg(uint32_t n) { return FormatArg{FormatArg::Unsigned, nullptr, (int32_t)n}; }

// Understands %s, %d, %u, %lu, %x, %X and %c with optional width and precision ("%4.4X",
// "%3.3d", "%2.2d"), and %% for a percent sign. Gives the length stored.
size_t FormatText(char* dst, size_t capacity, const char* format, const FormatArg* args, int count);
inline size_t FormatWithText(char* dst, size_t capacity, const char* format, const char* text) {
  FormatArg a = TextArg(text);
  return FormatText(dst, capacity, format, &a, 1);
}
inline size_t FormatWithNumber(char* dst, size_t capacity, const char* format, int32_t n) {
  FormatArg a = NumberArg(n);
  return FormatText(dst, capacity, format, &a, 1);
}

// Path rules: "add a backslash" appends one unless the text is empty or already ends with one;
// "remove a backslash" drops a trailing one only from a text longer than 3 characters (C:\ stays).
void AddBackslash(char* path, size_t capacity);
void RemoveBackslash(char* path);
