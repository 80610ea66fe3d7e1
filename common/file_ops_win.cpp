#include "common/file_ops.h"

#include <windows.h>

static FileHandle OpenWith(const char* path, DWORD access, DWORD share, DWORD disposition) {
  HANDLE h = CreateFileA(path, access, share, NULL, disposition, FILE_ATTRIBUTE_NORMAL, NULL);
  return h == INVALID_HANDLE_VALUE ? INVALID_FILE : (FileHandle)h;
}

FileHandle OpenForReading(const char* path) {
  return OpenWith(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
}

FileHandle OpenForWriting(const char* path) { return OpenWith(path, GENERIC_WRITE, 0, OPEN_EXISTING); }

FileHandle OpenForReadWrite(const char* path) {
  return OpenWith(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
}

FileHandle CreateNewFile(const char* path) { return OpenWith(path, GENERIC_WRITE, 0, CREATE_ALWAYS); }

int ReadExact(FileHandle file, void* buffer, uint32_t count) {
  DWORD got = 0;
  if (!ReadFile((HANDLE)file, buffer, count, &got, NULL)) return ReadFailed;
  return got == count ? ReadOk : ReadFailed;
}

int WriteExact(FileHandle file, const void* buffer, uint32_t count) {
  DWORD put = 0;
  if (!WriteFile((HANDLE)file, buffer, count, &put, NULL)) return WriteFailed;
  // Wine reports success for short writes on a full disk: the count is what tells.
  return put == count ? WriteOk : WriteShort;
}

uint32_t FilePosition(FileHandle file) { return SetFilePointer((HANDLE)file, 0, NULL, FILE_CURRENT); }

static bool Seek(FileHandle file, LONG distance, DWORD method) {
  return SetFilePointer((HANDLE)file, distance, NULL, method) != INVALID_SET_FILE_POINTER ||
         GetLastError() == NO_ERROR;
}

bool SeekTo(FileHandle file, uint32_t offset) { return Seek(file, (LONG)offset, FILE_BEGIN); }
bool SeekBy(FileHandle file, int32_t distance) { return Seek(file, distance, FILE_CURRENT); }
bool SeekFromEnd(FileHandle file, int32_t distance) { return Seek(file, distance, FILE_END); }

uint32_t FileSize(FileHandle file) {
  uint32_t here = FilePosition(file);
  uint32_t size = SetFilePointer((HANDLE)file, 0, NULL, FILE_END);
  SetFilePointer((HANDLE)file, (LONG)here, NULL, FILE_BEGIN);
  return size;
}

void CloseFile(FileHandle file) {
  if (file != INVALID_FILE) CloseHandle((HANDLE)file);
}

bool FileExists(const char* path) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(path, &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}
