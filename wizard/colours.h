// Brushes and control colours of the wizard's windows, from the layout's colour fields, where
// ColourNotGiven names a system colour instead.
#pragma once
#include <windows.h>

// A solid brush of colour, or of the system colour systemColour when colour is not given.
HBRUSH CreateColourBrush(COLORREF colour, int systemColour);
// Deletes the brush in slot, if any, and empties the slot.
void DeleteBrush(void** slot);

// The answer to a WM_CTLCOLOR* message: the text and background colours set on dc, each only when
// given, and brush as the dialog procedure's result.
INT_PTR AnswerColours(HDC dc, COLORREF text, COLORREF back, void* brush);

inline bool IsColourMessage(UINT message) {
  return message == WM_CTLCOLORMSGBOX || message == WM_CTLCOLORBTN || message == WM_CTLCOLORDLG ||
         message == WM_CTLCOLORSTATIC;
}
