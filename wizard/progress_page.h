// The progress page: it starts the run, shows which file is written and how far the file list
// is, and lets the user stop the run.
#pragma once
#include <windows.h>

INT_PTR CALLBACK ProgressPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Remembers the page and its bar (range 0 to 100) and gives the engine its progress display.
void SetProgressPage(HWND page);
// percent of the file list done; above 100 shows 100. Nothing before the page has opened.
void SetProgressPercent(int percent);
// The destination being written, shortened for the page; path stays unchanged.
void SetProgressFile(const char* path);
