#include "engine/run_outcome.h"

#include "engine/engine_state.h"
#include "package/text_slots.h"
#include "package/texts.h"
#include "state/run_result.h"

static bool AnyEntryCannotReplace() {
  FileEntry* entry = g_language.firstFileEntry;
  for (uint32_t i = 0; entry && i < g_language.fileCount; i++, entry = NextFileEntry(entry))
    if (entry->status == FileStatus::CannotReplace) return true;
  return false;
}

bool SettleRunOutcome() {
  if (g_engine.runResultCode == RunSucceeded && AnyEntryCannotReplace()) g_engine.runResultCode = RunAccessDenied;
  if (GetText(Text::EndPageRestart)[0]) g_engine.restartNeeded = RestartNeeded;
  if (g_engine.runResultCode == RunSucceeded) return true;
  g_engine.restartNeeded = NoRestart;
  return false;
}
