// The system's own folders: the Windows and system folders and the shell's special folders.
#pragma once

// CSIDL numbers of the shell folders the path tokens and destination kinds use.
enum SpecialFolderId {
  FolderPersonal = 5,
  FolderDesktopDirectory = 16,
  FolderFonts = 20,
  FolderAppData = 26,
  FolderLocalAppData = 28,
  FolderProfile = 40,
};

// The Windows folder into buffer (PathCapacity bytes); "" when the system gives none that fits.
void WindowsDirectory(char* buffer);

// The system folder into buffer (PathCapacity bytes); "" when the system gives none that fits.
void SystemDirectory(char* buffer);

// True when the shell folder with the CSIDL number exists; its path goes to path (260 bytes).
bool GetSpecialFolder(char* path, int folderId);
