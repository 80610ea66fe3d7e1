// The small progress window of a removal with a window: a line naming the product, the current
// file and a bar. It has no Cancel: a removal half done would help no one. In the quiet mode
// nothing is shown and every call does nothing.
#pragma once
#include <stdint.h>

// The window class a second start looks for to bring this run forward.
extern const char UninstallWindowClass[];

// Creates the window hidden (it owns the questions asked before it shows); false without one.
bool CreateProgressWindow(const char* caption, const char* line);
void* ProgressWindowHandle();  // the HWND, or null
void ShowProgressWindow();
// Names the current item, moves the bar, and lets the window paint.
void ShowProgress(const char* current, uint32_t done, uint32_t total);
void DestroyProgressWindow();
