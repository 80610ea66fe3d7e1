// The ceiling of the peer benchmark's install cases: a plain copy of a folder tree, the least
// file-system work any installer of the same files does. Every folder is made, every file read
// and written through 64 KiB calls into a name that did not exist; nothing else (no temporary
// name, no times, no attributes), under the same Wine as the installers.
// Usage: copy_ceiling FROM TO   (TO is made; exit code 0, or 1 with the failing path named)
#include <windows.h>

#include <stdio.h>

static char buffer[64 * 1024];

static bool Fail(const char* what, const char* path) {
  fprintf(stderr, "copy_ceiling: %s %s (error %lu)\n", what, path, GetLastError());
  return false;
}

static bool CopyOneFile(const char* from, const char* to) {
  HANDLE in = CreateFileA(from, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, NULL);
  if (in == INVALID_HANDLE_VALUE) return Fail("cannot open", from);
  HANDLE out = CreateFileA(to, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
  if (out == INVALID_HANDLE_VALUE) {
    CloseHandle(in);
    return Fail("cannot create", to);
  }
  bool ok = true;
  for (;;) {
    DWORD read = 0, written = 0;
    if (!ReadFile(in, buffer, sizeof buffer, &read, NULL)) {
      ok = Fail("cannot read", from);
      break;
    }
    if (read == 0) break;
    if (!WriteFile(out, buffer, read, &written, NULL) || written != read) {
      ok = Fail("cannot write", to);
      break;
    }
  }
  CloseHandle(in);
  if (!CloseHandle(out) && ok) ok = Fail("cannot close", to);
  return ok;
}

// from and to are folders; both buffers hold MAX_PATH characters.
static bool CopyTree(char* from, char* to) {
  if (!CreateDirectoryA(to, NULL)) return Fail("cannot make", to);
  size_t fromLength = lstrlenA(from), toLength = lstrlenA(to);
  if (fromLength + 3 > MAX_PATH) return Fail("too long:", from);
  lstrcpyA(from + fromLength, "\\*");
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(from, &found);
  if (search == INVALID_HANDLE_VALUE) return Fail("cannot list", from);
  bool ok = true;
  do {
    const char* name = found.cFileName;
    if (lstrcmpA(name, ".") == 0 || lstrcmpA(name, "..") == 0) continue;
    size_t nameLength = lstrlenA(name);
    if (fromLength + nameLength + 2 > MAX_PATH || toLength + nameLength + 2 > MAX_PATH) {
      ok = Fail("too long:", name);
      break;
    }
    wsprintfA(from + fromLength, "\\%s", name);
    wsprintfA(to + toLength, "\\%s", name);
    ok = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? CopyTree(from, to) : CopyOneFile(from, to);
  } while (ok && FindNextFileA(search, &found));
  FindClose(search);
  from[fromLength] = 0;
  to[toLength] = 0;
  return ok;
}

int main(int argc, char** argv) {
  if (argc != 3 || lstrlenA(argv[1]) >= MAX_PATH || lstrlenA(argv[2]) >= MAX_PATH) {
    fprintf(stderr, "usage: copy_ceiling FROM TO\n");
    return 2;
  }
  char from[MAX_PATH], to[MAX_PATH];
  lstrcpyA(from, argv[1]);
  lstrcpyA(to, argv[2]);
  return CopyTree(from, to) ? 0 : 1;
}
