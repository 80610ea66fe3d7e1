// What every page has in common: its window built from the template, its colours, its texts and
// the buttons it allows. A page procedure passes WM_INITDIALOG to PageBaseProc first, then calls
// SetupPage, and passes PageBaseProc every message it does not handle itself.
#pragma once
#include <stddef.h>
#include <windows.h>

INT_PTR CALLBACK PageBaseProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Window titles, the texts of controls 1000 to 1003 (the page manager has emptied the link
// registry for the new page), the bar's captions and buttons (mask:
// ButtonMask; the first page never has Back, and preview mode's Cancel never asks).
void SetupPage(HWND page, unsigned mask);

// A page procedure's answer to a WM_COMMAND it has handled completely: the button bar then does
// not act on it.
INT_PTR ConsumeCommand(HWND page);

// "caption - title" in out (capacity bytes), cut at a whole character of codePage.
void BuildPageCaption(char* out, size_t capacity, const char* caption, const char* title, unsigned codePage);
