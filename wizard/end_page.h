// The end page (kind 6): the outcome of the run, with the offers of a successful one (a document
// to view, a program to run after the wizard) and the reason of a failed one.
#pragma once
#include <windows.h>

INT_PTR CALLBACK EndPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
