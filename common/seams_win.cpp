#include <windows.h>

#include "common/seams.h"

static int SystemMessageBox(void* owner, const char* text, const char* caption, unsigned type) {
  return MessageBoxA((HWND)owner, text, caption, type);
}

static long SystemModalDialog(int templateId, void* owner, void* dialogProc) {
  return (long)DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(templateId), (HWND)owner,
                               (DLGPROC)dialogProc, 0);
}

// On the NT family the shutdown privilege must be enabled first; without a token there is no
// restart. The Windows 95 family restarts directly.
static bool SystemRestartWindows(bool isNt) {
  if (isNt) {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
      return false;
    TOKEN_PRIVILEGES privileges = {};
    LookupPrivilegeValueA(NULL, "SeShutdownPrivilege", &privileges.Privileges[0].Luid);
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, NULL, NULL);
    CloseHandle(token);
  }
  return ExitWindowsEx(EWX_REBOOT, 0) != 0;
}

static const Seams StartState = {SystemMessageBox, SystemModalDialog, SystemRestartWindows};

Seams g_seams = StartState;
