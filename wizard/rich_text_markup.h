// Puts a package text into a control: the tags removed; in a rich-text control the formats
// applied, the links registered, and a pure label disabled.
#pragma once
#include <windows.h>

// A missing control does nothing. Always 0.
int RenderMarkup(HWND control, const char* text);
