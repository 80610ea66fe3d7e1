// The information page (kind 1): its texts, Back, Next (with a caption of its own when the page
// has one) and Cancel.
#pragma once
#include <windows.h>

INT_PTR CALLBACK InformationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
