// The confirmation page (kind 4): shows the install directory, Next becomes the start button,
// and read-only files about to be overwritten are asked about first.
#pragma once
#include <windows.h>

INT_PTR CALLBACK ConfirmationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
