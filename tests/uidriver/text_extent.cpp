// The room a window's text needs in a given font, measured here: a font handle does not cross
// processes, so the caller names the font the window draws with (for rich text, what its
// character format says).
#include <stdio.h>
#include <stdlib.h>

#include "tests/uidriver/driver.h"

Reply MeasureText(const Args& args) {
  HWND window;
  Reply reply;
  long height, weight, width = 0;
  if (args.size() != 4 && args.size() != 5) return Error("usage: extent WINDOW FACE HEIGHT WEIGHT [WIDTH]");
  if (!ParseWindow(args[0], &window, &reply)) return reply;
  if (!ParseNumber(args[2], &height) || !ParseNumber(args[3], &weight) ||
      (args.size() == 5 && (!ParseNumber(args[4], &width) || width <= 0)))
    return Error("bad font or width: " + args[2] + " " + args[3] + (args.size() == 5 ? " " + args[4] : ""));
  LOGFONTA description = {};
  description.lfHeight = height;
  description.lfWeight = weight;
  lstrcpynA(description.lfFaceName, args[1].c_str(), LF_FACESIZE);
  HFONT font = CreateFontIndirectA(&description);
  HDC dc = CreateCompatibleDC(NULL);
  if (!font || !dc) {
    if (font) DeleteObject(font);
    if (dc) DeleteDC(dc);
    return Error("cannot make the font \"" + Escape(args[1]) + "\" " + args[2]);
  }
  HGDIOBJ previous = SelectObject(dc, font);
  // A button's caption marks its access key with "&"; other windows show the character.
  UINT format = DT_CALCRECT | DT_EXPANDTABS | (lstrcmpiA(ClassOf(window).c_str(), "Button") == 0 ? 0 : DT_NOPREFIX);
  format |= width ? DT_WORDBREAK : DT_SINGLELINE;
  std::string text = WindowText(window);
  RECT room = {0, 0, width, 0};
  DrawTextA(dc, text.c_str(), (int)text.size(), &room, format);
  SelectObject(dc, previous);
  DeleteObject(font);
  DeleteDC(dc);
  char answer[48];
  snprintf(answer, sizeof answer, "%ld %ld", room.right - room.left, room.bottom - room.top);
  return Ok(answer);
}
