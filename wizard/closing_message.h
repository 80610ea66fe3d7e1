// The closing page's message: the program's own text, stored scrambled so that it does not stand
// in the image as plain characters (its wording is wizard/closing_message.txt, scrambled at build
// time by cmake/scramble_text.cmake).
#pragma once
#include <stddef.h>
#include <stdint.h>

const size_t ClosingMessageCapacity = 984;

// Undoes the scrambling: each stored byte exclusive-or an 8-bit key that starts at key and is
// rotated right by one bit before each byte. The last stored byte is not part of the text. Writes
// at most capacity - 1 characters and the terminator into out; gives the length written.
size_t UnscrambleText(char* out, size_t capacity, const uint8_t* stored, size_t size, uint8_t key);

// The closing message in out (ClosingMessageCapacity bytes).
void GetClosingMessage(char* out);
