// Documents opened through the shell, or by the open command registered for their extension.
#include "shell/documents.h"

#include <windows.h>
#include <shellapi.h>

#include "common/text.h"
#include "shell/programs.h"
#include "state/run_log.h"
#include "state/run_state.h"

constexpr DWORD DefaultValueCapacity = 260;

bool BuildOpenCommand(char* output, size_t capacity, const char* command, const char* target) {
  CopyText(output, capacity, command);
  char* placeholder = (char*)FindText(output, "\"%1\"");
  if (!placeholder) placeholder = (char*)FindText(output, "%1");
  if (placeholder) *placeholder = 0;
  size_t needed = TextLength(output) + 1 + TextLength(target);
  if (TextLength(command) >= capacity || needed >= capacity) {
    output[0] = 0;
    return false;
  }
  AppendText(output, capacity, " ");
  AppendText(output, capacity, target);
  return true;
}

long ReadDefaultValue(void* rootKey, const char* keyPath, char* output) {
  HKEY key;
  LONG error = RegOpenKeyExA((HKEY)rootKey, keyPath, 0, KEY_QUERY_VALUE, &key);
  if (error != ERROR_SUCCESS) return error;
  LONG size = DefaultValueCapacity;
  if (RegQueryValueA(key, NULL, output, &size) != ERROR_SUCCESS) output[0] = 0;
  output[DefaultValueCapacity - 1] = 0;
  RegCloseKey(key);
  return 0;
}

void OpenDocument(const char* target, const char* extension) {
  // A file opens in its own folder; a web address has none.
  char folder[PathCapacity] = "";
  if (!StartsWithNoCase(target, "http://") && !StartsWithNoCase(target, "https://")) FolderOfPath(folder, target);
  if ((INT_PTR)ShellExecuteA(NULL, "open", target, NULL, folder[0] ? folder : NULL, SW_SHOW) > 32) return;

  // The shell could not open it: start the registered open command of the extension ourselves.
  char key[DefaultValueCapacity + 24];
  if (ReadDefaultValue(HKEY_CLASSES_ROOT, extension, key) != 0) return;
  AppendText(key, sizeof key, "\\shell\\open\\command");
  char command[DefaultValueCapacity];
  if (ReadDefaultValue(HKEY_CLASSES_ROOT, key, command) != 0) return;
  char commandLine[DestinationCapacity];
  if (!BuildOpenCommand(commandLine, sizeof commandLine, command, target)) {
    LogLineWithText("The open command for %s is too long", target);
    return;
  }
  WinExec(commandLine, SW_SHOW);
}

void OpenInstalledDocument(const char* path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FindClose(search);
  const char* dot = FindLastChar(path, '.');
  char shortPath[PathCapacity];
  DWORD length = GetShortPathNameA(path, shortPath, sizeof shortPath);
  if (!length || length >= sizeof shortPath) CopyText(shortPath, sizeof shortPath, path);
  OpenDocument(shortPath, dot ? dot : ".");
}
