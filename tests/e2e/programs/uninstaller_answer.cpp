// Answers a message box of another program, as a user would: uninstaller_answer CAPTION ID waits
// for a top-level window titled CAPTION, then clicks its button ID (IDYES 6, IDNO 7, IDOK 1; 0
// clicks nothing) and writes the box's text to standard output. Exits 0 once found, 1 when no
// such window came within 60 s (a safety bound).
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  int id = atoi(argv[2]);
  for (int i = 0; i < 1200; i++) {
    HWND box = FindWindowA(NULL, argv[1]);
    HWND button = box ? GetDlgItem(box, id ? id : IDNO) : NULL;
    if (button) {
      char text[1024] = "";
      HWND label = GetDlgItem(box, 0xFFFF);  // the static text of a message box
      if (label) GetWindowTextA(label, text, sizeof text);
      printf("%s\n", text);
      fflush(stdout);
      if (id) PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
      return 0;
    }
    Sleep(50);
  }
  return 1;
}
