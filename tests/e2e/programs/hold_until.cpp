// Keeps a run busy: writes FOLDER\held, then waits until FOLDER\stop appears (at most two
// minutes). With FILE, keeps that file open without sharing meanwhile, so that nobody can
// replace it. Usage: hold_until FOLDER [FILE].
#include <windows.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  HANDLE holder = INVALID_HANDLE_VALUE;
  if (argc > 2) {
    holder = CreateFileA(argv[2], GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_ALWAYS, 0, NULL);
    if (holder == INVALID_HANDLE_VALUE) return 3;
  }
  char held[MAX_PATH], stop[MAX_PATH];
  snprintf(held, sizeof held, "%s\\held", argv[1]);
  snprintf(stop, sizeof stop, "%s\\stop", argv[1]);
  CloseHandle(CreateFileA(held, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
  int result = 1;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 120000;) {
    if (GetFileAttributesA(stop) != INVALID_FILE_ATTRIBUTES) {
      result = 0;
      break;
    }
    Sleep(50);
  }
  if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
  return result;
}
