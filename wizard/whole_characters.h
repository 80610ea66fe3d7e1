// Bounded appending that never cuts a character of a multi-byte code page in two.
#pragma once
#include <stddef.h>

// Appends src (null counts as empty) to the text in dst, a buffer of capacity bytes, as far as
// whole characters of codePage (CP_ACP in the program) fit; a double-byte character that does not
// fit, or a lead byte without its second byte, is dropped with everything after it. Gives the
// new length.
size_t AppendWholeCharacters(char* dst, size_t capacity, const char* src, unsigned codePage);
