// The window procedure put in front of every rich-text control of the wizard.
#pragma once
#include <windows.h>

// Keeps the keyboard focus from a label-like rich-text control and paints a disabled one in its
// normal colours. The previous procedure is kept in the control's GWLP_USERDATA.
LRESULT CALLBACK RichTextSubclassProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
