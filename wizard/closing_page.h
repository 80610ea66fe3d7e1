// The closing page (kind 10), the last of every run: the program's closing message and one
// button, Cancel, which ends the wizard.
#pragma once
#include <windows.h>

INT_PTR CALLBACK ClosingPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
