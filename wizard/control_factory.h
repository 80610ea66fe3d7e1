// Turns a run of control templates of the layout record into child windows of one parent.
#pragma once
#include <windows.h>

#include "package/format.h"

// Creates the count controls of templates (32 bytes apart) in parent. backColour: background of
// label-like rich-text controls; ownBackColour: that of rich-text controls with OwnBackground
// (either ColourNotGiven). A template of another kind, or a control that cannot be created, is
// skipped.
void CreateControls(HWND parent, uint32_t count, const ControlTemplate* templates, COLORREF backColour,
                    COLORREF ownBackColour);
