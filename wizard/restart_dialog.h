// The dialog after the wizard that offers to restart Windows (template TemplateRestartDialog).
#pragma once
#include <windows.h>

// Dialog procedure of the restart dialog. The dialog ends with RestartButtonRestart (1: restart
// now; also Enter) or RestartButtonExit (2: do not restart; also Escape and the close box).
INT_PTR CALLBACK RestartDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
