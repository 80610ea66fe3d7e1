// Lengths that a program gives in pixels at 96 DPI, on a display of another DPI. Both programs
// declare themselves aware of the system DPI, so Windows no longer stretches their windows: they
// read the display's DPI once at start and scale every coordinate and length they give in pixels
// by ScaleToDpi, edge by edge (left, top, right and bottom each), so that neighbours stay
// neighbours. Fonts sized in points and dialog templates are scaled by the system already.
#pragma once

constexpr int BaseDpi = 96;

// MulDiv(value, dpi, 96): rounded to the nearest pixel, halves away from zero. A dpi of 0 or
// less (not known) counts as 96.
int ScaleToDpi(int value, int dpi);

// The highest DPI from dpi down to 96 at which width x height (pixels at 96 DPI) fits into
// roomWidth x roomHeight (pixels of the display); 96 when even that does not fit, and dpi itself
// when it is 96 or less.
int DpiThatFits(int dpi, int width, int height, int roomWidth, int roomHeight);

// The display's DPI (LOGPIXELSY of the screen); 96 when it cannot be read. Windows only.
int ReadDisplayDpi();
