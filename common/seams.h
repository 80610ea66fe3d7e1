// The few places where a test (or the quiet mode) replaces what the program would do: asking the
// user, waiting for the user in a modal dialog, and restarting Windows. Everything else is the
// real system call.
#pragma once

struct Seams {
  // MessageBoxA: owner window (or null), text, caption, type; gives the id of the button chosen.
  int (*messageBox)(void* owner, const char* text, const char* caption, unsigned type);
  // DialogBoxParamA with the program's instance: template id, owner, dialog procedure.
  long (*modalDialog)(int templateId, void* owner, void* dialogProc);
  // Restarts Windows; gives true when the request was made.
  bool (*restartWindows)(bool isNt);
};

extern Seams g_seams;

// The button a message box of this type chooses when Enter is pressed at once: the default
// button (MB_DEFBUTTON1 to 3) among the buttons of the type. Used wherever no one may be asked.
int DefaultButtonOf(unsigned type);
