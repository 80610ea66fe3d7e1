// Keeps a run busy: writes FOLDER\held, then waits until FOLDER\stop appears (at most two
// minutes). Usage: hold_until FOLDER.
#include <windows.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  char held[MAX_PATH], stop[MAX_PATH];
  snprintf(held, sizeof held, "%s\\held", argv[1]);
  snprintf(stop, sizeof stop, "%s\\stop", argv[1]);
  CloseHandle(CreateFileA(held, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
  for (DWORD start = GetTickCount(); GetTickCount() - start < 120000;) {
    if (GetFileAttributesA(stop) != INVALID_FILE_ATTRIBUTES) return 0;
    Sleep(50);
  }
  return 1;
}
