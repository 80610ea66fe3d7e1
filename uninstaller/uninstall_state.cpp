#include "uninstaller/uninstall_state.h"

#include "common/text.h"
#include "state/run_log.h"
#include "uninstaller/system_places.h"

static const UninstallState StartState = {};

UninstallState g_uninstall = StartState;

void ResetUninstallState() { g_uninstall = StartState; }

bool SetOwnPath(const char* path) {
  char normal[UninstallPathCapacity];
  NormalisePath(normal, path);
  CopyText(g_uninstall.ownPath, sizeof g_uninstall.ownPath, normal);
  CopyText(g_uninstall.ownFolder, sizeof g_uninstall.ownFolder, normal);
  char* slash = (char*)FindLastChar(g_uninstall.ownFolder, '\\');
  if (!slash) return false;
  slash[1] = 0;
  return true;
}

void NoteFailure(const char* what, uint32_t systemError) {
  FormatArg args[] = {TextArg(what), UnsignedArg(systemError)};
  LogLine("FAILED to remove %s (system error %u)", args, 2);
  if (!g_uninstall.failed) CopyText(g_uninstall.firstFailure, sizeof g_uninstall.firstFailure, what);
  g_uninstall.failed = true;
}
