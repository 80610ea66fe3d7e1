#include "wizard/closing_message.h"

#include "wizard/closing_message_data.h"

static_assert(sizeof ClosingMessageScrambled <= ClosingMessageCapacity, "the closing message fits its buffer");

size_t UnscrambleText(char* out, size_t capacity, const uint8_t* stored, size_t size, uint8_t key) {
  if (capacity == 0) return 0;
  size_t length = 0;
  for (size_t i = 0; i + 1 < size && length + 1 < capacity; ++i) {
    key = (uint8_t)((key >> 1) | (key << 7));
    out[length++] = (char)(stored[i] ^ key);
  }
  out[length] = 0;
  return length;
}

void GetClosingMessage(char* out) {
  UnscrambleText(out, ClosingMessageCapacity, ClosingMessageScrambled, sizeof ClosingMessageScrambled,
                 ClosingMessageScrambledKey);
}
