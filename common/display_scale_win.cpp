#include <windows.h>

#include "common/display_scale.h"

int ReadDisplayDpi() {
  HDC screen = GetDC(NULL);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(NULL, screen);
  return dpi > 0 ? dpi : BaseDpi;
}
