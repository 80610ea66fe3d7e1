// The licence page (kind 2): Next only while the "agree" choice is selected. Every visit starts
// with "do not agree".
#pragma once
#include <windows.h>

INT_PTR CALLBACK LicencePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
