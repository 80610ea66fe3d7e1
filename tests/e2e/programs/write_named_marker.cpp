// Shows that a program was started: writes the file named by its first argument, holding the
// rest of its command line. Usage: write_marker FILE [TEXT...].
#include <windows.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  HANDLE file = CreateFileA(argv[1], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return 1;
  for (int i = 2; i < argc; ++i) {
    DWORD written;
    WriteFile(file, argv[i], (DWORD)strlen(argv[i]), &written, NULL);
    if (i + 1 < argc) WriteFile(file, " ", 1, &written, NULL);
  }
  CloseHandle(file);
  return 0;
}
