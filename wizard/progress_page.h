// The progress page: it starts the run, shows which file is written and how far the file list
// is, and lets the user stop the run.
#pragma once
#include <windows.h>

// Opening, it gives the engine its progress display: the percentage of the file list done and
// the destination being written.
INT_PTR CALLBACK ProgressPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
