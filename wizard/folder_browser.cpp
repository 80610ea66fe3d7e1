#include "wizard/folder_browser.h"

#include <shlobj.h>

#include "common/text.h"
#include "package/text_slots.h"
#include "state/run_state.h"

namespace {

// Tested by its attributes, not by making it the current directory: the current directory is
// part of the library search path, and a folder the user picks must not join it.
bool IsExistingFolder(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void EnableOk(HWND browser, bool enable) { SendMessageA(browser, BFFM_ENABLEOK, 0, enable); }

// A starting folder that does not exist opens the tree at the desktop, where OK waits for a
// folder to be selected.
void OnInitialized(HWND browser, const char* start) {
  bool existing = start[0] && IsExistingFolder(start);
  if (existing) SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, (LPARAM)start);
  EnableOk(browser, existing);
}

// The desktop's virtual folders (Control Panel, printers, ...) have no file-system path.
void OnSelectionChanged(HWND browser, LPCITEMIDLIST item) {
  char path[MAX_PATH];
  EnableOk(browser, item && SHGetPathFromIDListA(item, path) && path[0]);
}

}  // namespace

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM lParam, LPARAM data) {
  if (!data) return 0;
  if (message == BFFM_INITIALIZED) OnInitialized(window, (const char*)data);
  if (message == BFFM_SELCHANGED) OnSelectionChanged(window, (LPCITEMIDLIST)lParam);
  return 0;
}

// The browser writes the chosen item's display name (not its path) into pszDisplayName: that
// goes to a buffer of its own, so that the caller's buffer changes only when a path is there.
int BrowseForFolder(HWND owner, char* buffer) {
  IMalloc* allocator;
  if (SHGetMalloc(&allocator) != S_OK) return 0;
  char displayName[MAX_PATH];
  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.pszDisplayName = displayName;
  info.lpszTitle = GetText(Text::BrowseTitle);
  info.ulFlags = BIF_NEWDIALOGSTYLE;
  info.lpfn = BrowseCallback;
  info.lParam = (LPARAM)buffer;
  int chosen = 0;
  LPITEMIDLIST item = SHBrowseForFolderA(&info);
  if (item) {
    char path[MAX_PATH];
    if (SHGetPathFromIDListA(item, path) && path[0]) {
      CopyText(buffer, PathCapacity, path);
      chosen = 1;
    }
    allocator->Free(item);
  }
  allocator->Release();
  return chosen;
}
