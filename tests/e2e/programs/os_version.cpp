// Prints the Windows version this program is told, as our programs ask for it: a program with no
// manifest, so that tests can show what the system tells programs that declare no Windows
// versions. Output: "MAJOR.MINOR build BUILD platform ID, GetVersion 0xHHHHHHHH".
#include <windows.h>
#include <stdio.h>

int main() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return 1;
  printf("%lu.%lu build %lu platform %lu, GetVersion 0x%08lx\n", version.dwMajorVersion, version.dwMinorVersion,
         version.dwBuildNumber, version.dwPlatformId, GetVersion());
  return 0;
}
