// The wizard's pixels at the run's DPI (g_run.dpi): every coordinate and length the package gives
// in pixels at 96 DPI goes through these, edge by edge, so that neighbours stay neighbours. At
// 96 DPI every value is its own.
#pragma once
#include <windows.h>

#include "package/format.h"

// One coordinate or length: MulDiv(value, dpi, 96).
int Scaled(int value);
// The thickness of a line (a separator, a frame): scaled, never thinner than at 96 DPI.
int ScaledLine(int value);
// Places window at the rectangle (left, top) to (right, bottom) of its parent, each edge scaled.
void PlaceScaled(HWND window, int left, int top, int right, int bottom);
// A font stored in the package (a LOGFONTA) with its height and width scaled; null when it
// cannot be made.
HFONT CreateScaledFont(const PackedLogFont* stored);

// Lowers g_run.dpi, never below 96, until a frame of the layout's size with the non-client parts
// of frameStyle fits the work area, and logs it when it does.
void FitScaleToWorkArea(const LayoutRecord* layout, DWORD frameStyle);
