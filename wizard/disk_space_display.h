// The directory page's two figures: the space the files need and the space free on the drive of
// the install directory.
#pragma once
#include <windows.h>

// Renders both figures, in whole megabytes through the page's format (3, 8), into the page's
// value controls.
void ShowDiskSpace(HWND page);
