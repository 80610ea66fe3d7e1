// Path macros ("#Windows#", "#InstallDir#", ...): the path tokens of package texts and their
// expansion.
#pragma once
#include <stdint.h>

// Expands the macros of src into dst (at most size bytes, always terminated); dst may be src
// (in place) or null (measure only). Gives the full expanded length.
uint32_t ExpandPathMacros(char* dst, const char* src, uint32_t size);

// Replaces the token held in buffer (at least PathCapacity bytes) by its expansion.
void ExpandMacroToken(char* buffer);

// The text of a date token for the given local date: part 0 "#Date#" (yyyymmdd), 1 "#Year#",
// 2 "#Month#", 3 "#Day#", each as a plain decimal number. buffer holds PathCapacity bytes.
void FormatDateToken(char* buffer, int part, unsigned year, unsigned month, unsigned day);
