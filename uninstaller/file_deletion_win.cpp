#include "uninstaller/file_deletion.h"

#include <windows.h>

#include "uninstaller/removal_decisions.h"

int DeleteFileOnce(const char* path, uint32_t* deleteError, uint32_t* probeError) {
  *deleteError = *probeError = 0;
  if (DeleteFileA(path)) return DeletionGone;
  *deleteError = GetLastError();
  if (*deleteError == ERROR_ACCESS_DENIED) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
      *probeError = GetLastError();
    else
      CloseHandle(file);
  }
  return DecideDeletion(*deleteError, *probeError);
}
