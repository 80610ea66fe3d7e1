// shell_probe OUT DELAY_MS [...]: waits DELAY_MS, then writes its current folder and its command
// line (one per line) to OUT. The text goes to OUT.part first, so OUT appears complete.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  Sleep((DWORD)atoi(argv[2]));
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(MAX_PATH, folder);
  std::string part = std::string(argv[1]) + ".part";
  FILE* out = fopen(part.c_str(), "wb");
  if (!out) return 1;
  fprintf(out, "%s\n%s\n", folder, GetCommandLineA());
  fclose(out);
  return MoveFileExA(part.c_str(), argv[1], MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
