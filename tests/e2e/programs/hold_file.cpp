// Holds a file open the way a running program does, until told to let go. Usage:
// hold_file PATH SHARE, SHARE "none" (no sharing) or "read" (others may read). Writes PATH.held
// once the file is open and closes it when PATH.release appears (or after 300 s, a safety bound).
// Exits 0, or 1 when the file cannot be opened.
#include <windows.h>
#include <string.h>

static bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  DWORD share = strcmp(argv[2], "read") == 0 ? FILE_SHARE_READ : 0;
  HANDLE file = CreateFileA(argv[1], GENERIC_READ, share, NULL, OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return 1;
  char marker[MAX_PATH + 16];
  lstrcpynA(marker, argv[1], MAX_PATH);
  lstrcatA(marker, ".held");
  CloseHandle(CreateFileA(marker, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
  lstrcpynA(marker, argv[1], MAX_PATH);
  lstrcatA(marker, ".release");
  for (int i = 0; i < 6000 && !Exists(marker); i++) Sleep(50);
  CloseHandle(file);
  DeleteFileA(marker);
  return 0;
}
