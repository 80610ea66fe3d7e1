#include <windows.h>

#include "package/child_fonts.h"

void SetChildFonts(void* window, void* font) {
  if (!window || !font) return;
  for (HWND child = GetWindow((HWND)window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    SendMessageA(child, WM_SETFONT, (WPARAM)font, FALSE);
}
