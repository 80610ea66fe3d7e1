// Leaves a trace of its run: writes its own path with ".ran" added, holding its command line and
// its current folder, one per line. Installed under several names, each copy's run is told apart;
// it takes no arguments of its own, so a copy started through the shell leaves a trace too.
#include <windows.h>
#include <stdio.h>

int main() {
  char self[MAX_PATH], marker[MAX_PATH + 8], folder[MAX_PATH];
  DWORD length = GetModuleFileNameA(NULL, self, sizeof self);
  if (length == 0 || length >= sizeof self) return 2;
  if (!GetCurrentDirectoryA(sizeof folder, folder)) return 2;
  snprintf(marker, sizeof marker, "%s.ran", self);
  FILE* out = fopen(marker, "wb");
  if (!out) return 1;
  fprintf(out, "%s\r\n%s\r\n", GetCommandLineA(), folder);
  return fclose(out) == 0 ? 0 : 1;
}
