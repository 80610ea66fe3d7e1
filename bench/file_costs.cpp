// What one small file costs under Wine, each way the installer could write and place it, and the
// calls around it: the figures the file loop's choices were made by (bench/README.md).
// Usage: file_costs FOLDER [COUNT]. FOLDER must exist and be empty; COUNT files of 4 KiB
// (default 3,000) are spread over 100 folders as in the peer benchmark's tree. Prints
// microseconds per file for each way, in rounds, each way in a fresh folder of its own.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

static char s_data[4096];
static double s_tick;

static double Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return (double)t.QuadPart * s_tick;
}

typedef BOOL(WINAPI* SetInformationFunction)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
static SetInformationFunction s_setInformation;

static bool WriteData(HANDLE file) {
  DWORD put = 0;
  return WriteFile(file, s_data, sizeof s_data, &put, NULL) && put == sizeof s_data;
}

// Each way writes the file of destination (its temporary name beside it in temp), and is true
// when the file ends up under destination.
static bool CloseThenMove(const char* temp, const char* destination) {
  HANDLE file = CreateFileA(temp, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE || !WriteData(file)) return false;
  CloseHandle(file);
  return MoveFileExA(temp, destination, 0) != 0;
}

static bool RenameThroughHandle(const char* temp, const char* destination) {
  HANDLE file = CreateFileA(temp, GENERIC_WRITE | DELETE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE || !WriteData(file)) return false;
  struct {
    FILE_RENAME_INFO info;
    WCHAR room[MAX_PATH];
  } rename = {};
  int length = MultiByteToWideChar(CP_ACP, 0, destination, -1, rename.info.FileName, MAX_PATH);
  rename.info.FileNameLength = (DWORD)(length - 1) * sizeof(WCHAR);
  bool renamed = s_setInformation && s_setInformation(file, FileRenameInfo, &rename, sizeof rename);
  CloseHandle(file);
  return renamed;
}

static bool CreateInPlace(const char*, const char* destination) {
  HANDLE file = CreateFileA(destination, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE || !WriteData(file)) return false;
  CloseHandle(file);
  return true;
}

static bool LookUpMissingName(const char*, const char* destination) {
  WIN32_FILE_ATTRIBUTE_DATA found;
  return !GetFileAttributesExA(destination, GetFileExInfoStandard, &found);
}

static bool AskForMessages(const char*, const char*) {
  MSG message;
  PeekMessageA(&message, NULL, 0, 0, PM_NOREMOVE);
  return true;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: file_costs FOLDER [COUNT]\n");
    return 2;
  }
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  s_tick = 1.0 / (double)frequency.QuadPart;
  s_setInformation = (SetInformationFunction)(void*)GetProcAddress(GetModuleHandleA("KERNEL32.DLL"),
                                                                   "SetFileInformationByHandle");
  int count = argc > 2 ? atoi(argv[2]) : 3000;
  for (size_t i = 0; i < sizeof s_data; i++) s_data[i] = (char)('a' + i % 26);
  const struct {
    const char* name;
    bool (*run)(const char* temp, const char* destination);
  } ways[] = {
      {"temporary name, close, MoveFileExA", CloseThenMove},
      {"temporary name, rename through the handle, close", RenameThroughHandle},
      {"created in place (no temporary name)", CreateInPlace},
      {"look-up of a name that is missing", LookUpMissingName},
      {"PeekMessageA with nothing waiting", AskForMessages},
  };
  const int rounds = 3;
  for (int round = 0; round < rounds; round++) {
    for (size_t w = 0; w < sizeof ways / sizeof ways[0]; w++) {
      char top[MAX_PATH], folder[MAX_PATH], temp[MAX_PATH], destination[MAX_PATH];
      snprintf(top, sizeof top, "%s\\r%d_w%u", argv[1], round, (unsigned)w);
      CreateDirectoryA(top, NULL);
      for (int a = 0; a < 10; a++)
        for (int b = -1; b < 10; b++) {
          snprintf(folder, sizeof folder, b < 0 ? "%s\\d%d" : "%s\\d%d\\e%d", top, a, b);
          CreateDirectoryA(folder, NULL);
        }
      double start = Now();
      for (int i = 0; i < count; i++) {
        snprintf(folder, sizeof folder, "%s\\d%d\\e%d", top, i % 10, (i / 10) % 10);
        snprintf(destination, sizeof destination, "%s\\s%05d.txt", folder, i);
        snprintf(temp, sizeof temp, "%s\\s%05d.$$A", folder, i);
        if (!ways[w].run(temp, destination)) {
          fprintf(stderr, "%s failed at %s (error %lu)\n", ways[w].name, destination, GetLastError());
          return 1;
        }
      }
      printf("round %d  %-52s %7.1f us a file\n", round + 1, ways[w].name, (Now() - start) * 1e6 / count);
    }
  }
  return 0;
}
