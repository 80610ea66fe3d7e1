#include "wizard/layout_scale.h"

#include <string.h>

#include "common/display_scale.h"
#include "state/run_log.h"
#include "state/run_state.h"

int Scaled(int value) { return ScaleToDpi(value, g_run.dpi); }

int ScaledLine(int value) {
  int scaled = Scaled(value);
  return scaled > value ? scaled : value;
}

void PlaceScaled(HWND window, int left, int top, int right, int bottom) {
  int x = Scaled(left), y = Scaled(top);
  SetWindowPos(window, NULL, x, y, Scaled(right) - x, Scaled(bottom) - y, SWP_NOZORDER);
}

HFONT CreateScaledFont(const PackedLogFont* stored) {
  LOGFONTA font;
  static_assert(sizeof font == sizeof *stored, "the stored font is a LOGFONTA");
  memcpy(&font, stored, sizeof font);
  font.lfHeight = Scaled(font.lfHeight);
  font.lfWidth = Scaled(font.lfWidth);
  return CreateFontIndirectA(&font);
}

void FitScaleToWorkArea(const LayoutRecord* layout, DWORD frameStyle) {
  RECT work, frame = {};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return;
  // The caption and the borders are the system's, already at the display's DPI.
  AdjustWindowRectEx(&frame, frameStyle, FALSE, 0);
  int dpi = DpiThatFits(g_run.dpi, layout->frameWidth, layout->frameHeight,
                        work.right - work.left - (frame.right - frame.left),
                        work.bottom - work.top - (frame.bottom - frame.top));
  if (dpi == g_run.dpi) return;
  FormatArg args[4] = {NumberArg(g_run.dpi), NumberArg(work.right - work.left), NumberArg(work.bottom - work.top),
                       NumberArg(dpi)};
  LogLine("The wizard does not fit the work area at %d DPI (%d x %d pixels): it is drawn at %d DPI", args, 4);
  g_run.dpi = dpi;
}
