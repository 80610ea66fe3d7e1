// The header pane along the top of the wizard frame and the side pane along its left: rebuilt
// for every page from its template, hidden when the template gives them no size.
#pragma once
#include <windows.h>

#include "package/format.h"

// Brushes, header controls and texts, placement and visibility of both panes for page (null:
// both hidden).
void ShowPanes(const PageTemplate* page);

INT_PTR CALLBACK HeaderPaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SidePaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);

// Where the panes draw their images of width by height (as drawn: scaled to the run's DPI) in a
// client rectangle, by the page flags (the header: centred vertically and inset, or at the right; the side: centred, or at
// the top-left corner, cut to the pane).
RECT HeaderImageRect(const RECT& client, int width, int height, uint32_t pageFlags);
RECT SideImageRect(const RECT& client, int width, int height, uint32_t pageFlags);
