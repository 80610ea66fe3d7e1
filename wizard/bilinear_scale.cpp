#include "wizard/bilinear_scale.h"

// Mix and Neighbours are inlined even where the program is optimised for size: a call for each
// pixel made the filter four times as slow, and inlined they take no more room.

// a and b mixed as a * (256 - weight) + b * weight, over 256, rounded. Red and blue go through
// one product, each in 16 bits of its own (255 * 256 + 128 stays below 65536), green in another.
__attribute__((always_inline)) static inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
  uint32_t rest = 256 - weight;
  uint32_t redBlue = ((a & 0xFF00FF) * rest + (b & 0xFF00FF) * weight + 0x800080) >> 8;
  uint32_t green = ((a & 0xFF00) * rest + (b & 0xFF00) * weight + 0x8000) >> 8;
  return (redBlue & 0xFF00FF) | (green & 0xFF00);
}

// Where target pixels fall in the source, in 16.16 fixed point: the first pixel's centre, and
// the distance from one to the next. The first is negative when enlarging (the edge repeats).
struct Axis {
  int32_t first, step, last;  // last: the position of the last source pixel
};

static Axis AxisOf(int sourceSize, int targetSize) {
  Axis axis;
  axis.step = (sourceSize << 16) / targetSize;
  axis.first = axis.step / 2 - 0x8000;
  axis.last = (sourceSize - 1) << 16;
  return axis;
}

// The pixel at or before position, the one after it (the same at the edges), and the weight
// of the one after it.
__attribute__((always_inline)) static inline void Neighbours(const Axis& axis, int32_t position, int* before,
                                                            int* after, uint32_t* weight) {
  if (position < 0) position = 0;
  if (position > axis.last) position = axis.last;
  *before = position >> 16;
  *after = position < axis.last ? *before + 1 : *before;
  *weight = (position >> 8) & 0xFF;
}

// One source row scaled across.
static void ScaleRow(const uint32_t* source, const Axis& across, uint32_t* row, int width) {
  int32_t x = across.first;
  for (int column = 0; column < width; ++column, x += across.step) {
    int left, right;
    uint32_t weight;
    Neighbours(across, x, &left, &right, &weight);
    row[column] = Mix(source[left], source[right], weight);
  }
}

void ScalePixels(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target, int targetWidth,
                 int targetHeight, uint32_t* rows) {
  Axis across = AxisOf(sourceWidth, targetWidth), down = AxisOf(sourceHeight, targetHeight);
  // Each source row is scaled across once, into one of the two rows of work space, and each
  // target row mixes the two around it.
  uint32_t *upperRow = rows, *lowerRow = rows + targetWidth;
  int upper = -1, lower = -1;  // the source rows they hold
  int32_t y = down.first;
  for (int row = 0; row < targetHeight; ++row, y += down.step) {
    int above, below;
    uint32_t weightBelow;
    Neighbours(down, y, &above, &below, &weightBelow);
    if (above != upper && above == lower) {
      uint32_t* held = upperRow;
      upperRow = lowerRow;
      lowerRow = held;
      lower = upper;
      upper = above;
    }
    if (above != upper) ScaleRow(source + (intptr_t)above * sourceWidth, across, upperRow, targetWidth);
    if (below != lower) ScaleRow(source + (intptr_t)below * sourceWidth, across, lowerRow, targetWidth);
    upper = above;
    lower = below;
    for (int column = 0; column < targetWidth; ++column)
      *target++ = Mix(upperRow[column], lowerRow[column], weightBelow);
  }
}
