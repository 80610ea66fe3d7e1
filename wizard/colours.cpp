#include "wizard/colours.h"

#include "package/format.h"

HBRUSH CreateColourBrush(COLORREF colour, int systemColour) {
  return CreateSolidBrush(colour != ColourNotGiven ? colour : GetSysColor(systemColour));
}

void DeleteBrush(void** slot) {
  if (*slot) DeleteObject((HGDIOBJ)*slot);
  *slot = nullptr;
}

INT_PTR AnswerColours(HDC dc, COLORREF text, COLORREF back, void* brush) {
  if (text != ColourNotGiven) SetTextColor(dc, text);
  if (back != ColourNotGiven) SetBkColor(dc, back);
  return (INT_PTR)brush;
}
