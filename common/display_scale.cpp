#include "common/display_scale.h"

#include <stdint.h>

int ScaleToDpi(int value, int dpi) {
  if (dpi <= 0) return value;
  // 64 bits: no value of a damaged package overflows the product.
  int64_t product = (int64_t)value * dpi;
  return (int)((product + (product < 0 ? -BaseDpi / 2 : BaseDpi / 2)) / BaseDpi);
}

int DpiThatFits(int dpi, int width, int height, int roomWidth, int roomHeight) {
  while (dpi > BaseDpi && (ScaleToDpi(width, dpi) > roomWidth || ScaleToDpi(height, dpi) > roomHeight)) --dpi;
  return dpi;
}
