// The command-line options: B, DEL, E, F, H, I, L, N, P, Q, R, S and V, each introduced by "-" or "/".
#pragma once
#include <stdint.h>

// Sets the switches of g_run from the argument part of the command line (null or empty sets
// nothing). The source path, /I and /L buffers must exist.
void ParseCommandLine(const char* text);

// Reads one option value at position into buffer (emptied first, at most capacity - 1 characters
// kept): a quoted value up to the closing quote, else up to the next space. Gives the position
// after the value.
const char* ReadOptionValue(const char* position, char* buffer, uint32_t capacity);
