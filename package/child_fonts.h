// Gives every child window of a window one font (Win32 only).
#pragma once

// window: HWND, font: HFONT; nothing happens when either is null. The children are not redrawn.
void SetChildFonts(void* window, void* font);
