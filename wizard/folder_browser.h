// The shell's folder browser, opened by the directory page's browse button.
#pragma once
#include <windows.h>

// Opens the browser over owner, starting at the folder in buffer (PathCapacity bytes). Gives 1
// when the user chose a folder that has a file-system path: buffer then holds that path. Gives 0
// otherwise (cancelled, no shell allocator), and buffer keeps what it held.
int BrowseForFolder(HWND owner, char* buffer);

// The browser's callback; data is the caller's buffer (or 0). Preselects an existing starting
// folder, and lets OK be pressed only while the selected item has a file-system path. Always 0.
int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM lParam, LPARAM data);
