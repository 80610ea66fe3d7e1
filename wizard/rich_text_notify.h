// The notifications of rich-text controls that every wizard window passes on: a label drops any
// selection, a link click opens its target.
#pragma once
#include <windows.h>

// The answer of a dialog procedure to a message it does not handle itself: 0 (FALSE), so that the
// dialog manager's default processing follows.
INT_PTR HandleRichTextNotify(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
