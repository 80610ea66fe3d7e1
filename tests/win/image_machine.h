// The architecture of a Windows image on disk, for the tests that check which one a file is.
#pragma once
#include <windows.h>

#include <string>

// The Machine field of the image's file header (IMAGE_FILE_MACHINE_I386, _AMD64, ...); 0 when it
// cannot be read.
inline WORD ImageMachine(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return 0;
  IMAGE_DOS_HEADER dos = {};
  WORD machine = 0;
  DWORD got = 0, gotMachine = 0;
  bool read = ReadFile(file, &dos, sizeof dos, &got, NULL) && got == sizeof dos &&
              SetFilePointer(file, dos.e_lfanew + 4, NULL, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
              ReadFile(file, &machine, sizeof machine, &gotMachine, NULL) && gotMachine == sizeof machine;
  CloseHandle(file);
  return read ? machine : 0;
}
