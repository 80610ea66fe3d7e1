// The directory page (kind 3): the install directory in an edit box with a browse button, the
// space it needs and the space free, and the checks before the run may use it.
#pragma once
#include <windows.h>

INT_PTR CALLBACK DirectoryPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
