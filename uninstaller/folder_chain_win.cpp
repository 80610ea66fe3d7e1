#include "uninstaller/folder_chain.h"

#include <windows.h>

#include "common/text.h"
#include "uninstaller/removal_decisions.h"

void InitFolderChain(FolderChain* chain) {
  chain->path[0] = 0;
  chain->baseLength = 0;
  chain->levels = 0;
  chain->stop = ReachClear;
}

// Keeps the first keep levels.
static void LetGoBelow(FolderChain* chain, int keep) {
  while (chain->levels > keep) CloseHandle((HANDLE)chain->handles[--chain->levels]);
}

void ReleaseFolderChain(FolderChain* chain) {
  LetGoBelow(chain, 0);
  InitFolderChain(chain);
}

// The attributes and reparse tag of the entry at path; false when there is none.
static bool EntryAt(const char* path, DWORD* attributes, DWORD* tag) {
  // Wine does not write dwReserved0 at all: zeroed, it reads as the tag 0 of a tagless point.
  WIN32_FIND_DATAA found = {};
  HANDLE find = FindFirstFileA(path, &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  *attributes = found.dwFileAttributes;
  *tag = found.dwReserved0;
  return true;
}

bool IsLinkAt(const char* path) {
  DWORD attributes, tag;
  return EntryAt(path, &attributes, &tag) && IsLinkEntry(attributes, tag);
}

// True when folder is the text of the chain's path up to end, or lies below it.
static bool OnTheWay(const FolderChain* chain, uint32_t end, const char* folder) {
  for (uint32_t i = 0; i < end; i++)
    if (folder[i] != chain->path[i]) return false;
  return folder[end] == 0 || folder[end] == '\\';
}

// Opens the folder the chain's path names up to end, and examines it: the entry is examined
// after it is held, so that what was examined is what stays held.
static int Enter(FolderChain* chain, uint32_t end, uint32_t* error) {
  char saved = chain->path[end];
  chain->path[end] = 0;
  // Listing access, so that the handle counts in the system's sharing checks (a handle of
  // attribute access alone would not keep the folder from being renamed).
  HANDLE folder = CreateFileA(chain->path, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
  DWORD attributes = 0, tag = 0;
  int result = ReachClear;
  if (folder == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    result = *error == ERROR_FILE_NOT_FOUND || *error == ERROR_PATH_NOT_FOUND ? ReachGone : ReachUnchecked;
  } else if (!EntryAt(chain->path, &attributes, &tag)) {
    *error = GetLastError();
    result = ReachUnchecked;
  } else if (IsLinkEntry(attributes, tag)) {
    result = ReachBehindLink;
  } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    result = ReachGone;
  }
  chain->path[end] = saved;
  if (result != ReachClear) {
    if (folder != INVALID_HANDLE_VALUE) CloseHandle(folder);
    return result;
  }
  chain->ends[chain->levels] = (uint16_t)end;
  chain->handles[chain->levels++] = folder;
  return ReachClear;
}

static int Stopped(const FolderChain* chain, uint32_t* error, char* stoppedAt) {
  *error = chain->stopError;
  if (stoppedAt) CopyTextPart(stoppedAt, FolderChainPathCapacity, chain->path, chain->stopEnd);
  return chain->stop;
}

int ReachFolder(FolderChain* chain, const char* base, const char* folder, uint32_t* error, char* stoppedAt) {
  *error = 0;
  if (stoppedAt) CopyText(stoppedAt, FolderChainPathCapacity, folder);
  size_t baseLength = TextLength(base);
  if (baseLength && base[baseLength - 1] == '\\') baseLength--;  // a root: "C:\"
  size_t length = TextLength(folder);
  if (length >= FolderChainPathCapacity || length < baseLength) {
    *error = ERROR_BAD_PATHNAME;
    return ReachUnchecked;
  }
  if (chain->baseLength != baseLength || !OnTheWay(chain, (uint32_t)baseLength, folder)) {
    ReleaseFolderChain(chain);
    CopyTextPart(chain->path, sizeof chain->path, base, baseLength);
    chain->baseLength = (uint32_t)baseLength;
  }
  // The folder must lie below the base: the chain now starts with it.
  if (!OnTheWay(chain, (uint32_t)baseLength, folder)) {
    *error = ERROR_BAD_PATHNAME;
    return ReachUnchecked;
  }
  int keep = 0;
  while (keep < chain->levels && OnTheWay(chain, chain->ends[keep], folder)) keep++;
  LetGoBelow(chain, keep);
  uint32_t end = keep ? chain->ends[keep - 1] : (uint32_t)baseLength;
  if (chain->stop != ReachClear && chain->stopEnd > end && OnTheWay(chain, chain->stopEnd, folder))
    return Stopped(chain, error, stoppedAt);
  chain->stop = ReachClear;
  // The folders still to enter, one name at a time.
  CopyText(chain->path + end, sizeof chain->path - end, folder + end);
  while (end < length) {
    uint32_t next = end + 1;
    while (next < length && folder[next] != '\\') next++;
    if (chain->levels == FolderChainLevels) {
      *error = ERROR_BAD_PATHNAME;
      return ReachUnchecked;
    }
    int result = Enter(chain, next, &chain->stopError);
    if (result != ReachClear) {
      chain->stop = result;
      chain->stopEnd = (uint16_t)next;
      return Stopped(chain, error, stoppedAt);
    }
    end = next;
  }
  return ReachClear;
}
