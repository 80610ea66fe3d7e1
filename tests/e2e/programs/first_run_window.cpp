// Stands in for a first run of the setup program: a window of its class that answers the
// identity query for a given program path, minimised, with an active popup of its own under an
// unrelated window. Usage: first_run_window PROGRAM_PATH FOLDER. Writes FOLDER\ready once the
// windows exist; when FOLDER\stop appears (or after two minutes), writes FOLDER\report with
// "restored=0|1 popup_on_top=0|1" and exits.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "common/checksum.h"

static DWORD s_identity;

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == 0x8001 && wParam == 1 && lParam == 2) return (LRESULT)s_identity;
  return DefWindowProcA(window, message, wParam, lParam);
}

static void WriteTextFile(const char* folder, const char* name, const char* text) {
  char path[MAX_PATH];
  snprintf(path, sizeof path, "%s\\%s", folder, name);
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  DWORD written;
  WriteFile(file, text, (DWORD)strlen(text), &written, NULL);
  CloseHandle(file);
}

static bool Above(HWND upper, HWND lower) {
  for (HWND w = GetTopWindow(NULL); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == upper) return true;
    if (w == lower) return false;
  }
  return false;
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  s_identity = RollingChecksum(0, argv[1], strlen(argv[1]));
  const char* folder = argv[2];

  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleA(NULL);
  windowClass.lpszClassName = "TovikClass";
  if (!RegisterClassA(&windowClass)) return 3;
  HWND main = CreateWindowExA(0, "TovikClass", "first run", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, NULL, NULL,
                              windowClass.hInstance, NULL);
  ShowWindow(main, SW_SHOWMINNOACTIVE);
  HWND popup = CreateWindowExA(0, "STATIC", "first run's dialog", WS_POPUP | WS_VISIBLE | WS_CAPTION, 20, 20,
                               200, 100, main, NULL, NULL, NULL);
  SetActiveWindow(popup);
  HWND other = CreateWindowExA(0, "STATIC", "unrelated", WS_POPUP | WS_VISIBLE, 40, 40, 200, 100, NULL, NULL,
                               NULL, NULL);
  BringWindowToTop(other);
  if (!main || !popup || !other || !IsIconic(main) || Above(popup, other)) return 4;
  WriteTextFile(folder, "ready", "");

  char stop[MAX_PATH];
  snprintf(stop, sizeof stop, "%s\\stop", folder);
  SetTimer(NULL, 0, 50, NULL);
  DWORD start = GetTickCount();
  MSG message;
  while (GetFileAttributesA(stop) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < 120000 &&
         GetMessageA(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  char report[64];
  snprintf(report, sizeof report, "restored=%d popup_on_top=%d", IsIconic(main) ? 0 : 1,
           Above(popup, other) ? 1 : 0);
  WriteTextFile(folder, "report", report);
  return 0;
}
