// Scaling of pictures held as 32-bit pixels, with no window or device: the filter behind every
// packed bitmap drawn at another size (scaled_bitmap.h), built on both trees so that a host test
// checks its sums.
#pragma once
#include <stdint.h>

// The largest width or height either picture may have: positions in the source are kept in
// 16.16 fixed point, and stay below 2^31 even one step past the last pixel.
constexpr int MaxScaledSide = 16383;

// Scales source (sourceWidth x sourceHeight pixels 0x00RRGGBB, rows top first, no gaps between
// rows) to target (targetWidth x targetHeight, the same form). Bilinear: the centre of each
// target pixel is mapped into the source, and the four source pixels around that point are mixed
// by their nearness, in steps of 1/256, rounded; beyond the edges the edge pixels repeat. An
// unscaled picture is copied exactly; halving averages each pair of pixels. All four sizes must
// be 1 to MaxScaledSide. The top byte of every target pixel is 0. rows is work space of
// ScaleWorkPixels(targetWidth) pixels.
void ScalePixels(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target, int targetWidth,
                 int targetHeight, uint32_t* rows);

constexpr uint32_t ScaleWorkPixels(int targetWidth) { return 2 * (uint32_t)targetWidth; }
