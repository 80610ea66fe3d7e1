// Waits until no process runs under any of the given image names ("after.exe"), at most a minute:
// exit 0, or 1 when one still runs at the bound. A program that a run started without waiting
// for has then either left its trace or never been started.
#include <windows.h>
#include <tlhelp32.h>

static bool AnyRunning(int count, char** names) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return true;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry))
    for (int i = 0; i < count; i++)
      if (lstrcmpiA(entry.szExeFile, names[i]) == 0) found = true;
  CloseHandle(snapshot);
  return found;
}

int main(int argc, char** argv) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < 60000;) {
    if (!AnyRunning(argc - 1, argv + 1)) return 0;
    Sleep(50);
  }
  return 1;
}
