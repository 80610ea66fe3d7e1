// Shell link files written through the system's shell-link object. COM is initialised by start-up.
#include <windows.h>
#include <shlobj.h>

#include "common/file_ops.h"
#include "common/text.h"
#include "shell/programs.h"
#include "shell/shortcuts.h"
#include "state/run_state.h"

// The three identifiers of the shell-link object this file uses, defined here rather than taken
// from the system's identifier library, which would bring a whole object of them.
static const CLSID ShellLinkClass = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const IID ShellLinkInterface = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const IID PersistFileInterface = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The extension of the file-name part of path ("." onward from its last dot), or null.
static char* ExtensionOf(char* path) {
  char* dot = (char*)FindLastChar(path, '.');
  const char* slash = FindLastChar(path, '\\');
  return (dot && (!slash || dot > slash)) ? dot : nullptr;
}

// The system may store the link under another extension (".pif" for some programs): the link
// path takes the stored extension when it is no longer than its own.
static void TakeStoredExtension(char* linkPath, char* storedPath) {
  char* own = ExtensionOf(linkPath);
  char* stored = ExtensionOf(storedPath);
  if (own && stored && TextLength(stored) <= TextLength(own))
    CopyText(own, PathCapacity - (size_t)(own - linkPath), stored);
}

// Without a stored path: a ".lnk" name that does not exist may have been saved as ".pif".
static void FindPifVariant(char* linkPath) {
  if (FileExists(linkPath) || !EndsWithNoCase(linkPath, ".lnk")) return;
  char* extension = linkPath + TextLength(linkPath) - 4;
  CopyText(extension, 5, ".pif");
  if (!FileExists(linkPath)) CopyText(extension, 5, ".lnk");
}

long CreateShellLink(char* savedPath, const char* target, char* linkPath, const char* arguments,
                     const char* iconFile, int iconIndex, int showCommand) {
  if (savedPath) savedPath[0] = 0;
  IShellLinkA* link = nullptr;
  HRESULT result = CoCreateInstance(ShellLinkClass, NULL, CLSCTX_INPROC_SERVER, ShellLinkInterface, (void**)&link);
  if (FAILED(result)) return result;
  link->SetPath(target);
  char folder[PathCapacity];
  if (FolderOfPath(folder, target)) link->SetWorkingDirectory(folder);
  if (arguments[0]) link->SetArguments(arguments);
  if (iconIndex != 0 || iconFile[0]) link->SetIconLocation(iconFile[0] ? iconFile : target, iconIndex);
  link->SetShowCmd(showCommand);

  IPersistFile* file = nullptr;
  result = link->QueryInterface(PersistFileInterface, (void**)&file);
  if (FAILED(result)) {
    link->Release();
    return result;
  }
  WCHAR widePath[PathCapacity];
  if (!MultiByteToWideChar(CP_ACP, 0, linkPath, -1, widePath, PathCapacity)) widePath[0] = 0;
  result = file->Save(widePath, TRUE);

  LPOLESTR stored = nullptr;
  bool haveStored = false;
  if (SUCCEEDED(file->GetCurFile(&stored)) && stored) {
    char storedPath[PathCapacity];
    haveStored = WideCharToMultiByte(CP_ACP, 0, stored, -1, storedPath, sizeof storedPath, NULL, NULL) > 1;
    CoTaskMemFree(stored);
    if (haveStored) {
      TakeStoredExtension(linkPath, storedPath);
      if (savedPath) CopyText(savedPath, PathCapacity, storedPath);
    }
  }
  file->Release();
  link->Release();
  if (!haveStored) FindPifVariant(linkPath);
  return result;
}
