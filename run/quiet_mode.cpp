// The quiet mode: the run that the directory, confirmation, progress and end pages would drive,
// with no window and no one to ask. Every question takes its default button, the answer that
// changes least; the log keeps each question with its answer.
#include "run/quiet_mode.h"

#include <windows.h>

#include "common/seams.h"
#include "common/text.h"
#include "engine/engine_state.h"
#include "engine/run_actions.h"
#include "engine/run_driver.h"
#include "engine/run_outcome.h"
#include "engine/run_report.h"
#include "package/format.h"
#include "package/messages.h"
#include "package/store.h"
#include "package/text_slots.h"
#include "package/texts.h"
#include "places/path_macros.h"
#include "state/run_log.h"
#include "state/run_result.h"
#include "state/run_state.h"
#include "state/wizard_state.h"

static const char* AnswerName(int answer) {
  switch (answer) {
    case AnswerOk: return "OK";
    case AnswerCancel: return "Cancel";
    case AnswerYes: return "Yes";
    case AnswerNo: return "No";
    default: return "other";
  }
}

static void LogOnOneLine(const char* format, const char* text, const char* answer) {
  char line[1024];
  CopyText(line, sizeof line, text);
  for (char* c = line; *c; c++)
    if (*c == '\r' || *c == '\n') *c = ' ';
  FormatArg args[2] = {TextArg(line), TextArg(answer)};
  LogLine(format, args, 2);
}

int QuietMessageBox(void*, const char* text, const char*, unsigned type) {
  int answer = DefaultButtonOf(type);
  if ((type & 0xF) == MB_OK)
    LogOnOneLine("Message (not shown): %s", text, "");
  else
    LogOnOneLine("Question: %s -> %s", text, AnswerName(answer));
  return answer;
}

void ChooseUnattendedInstallDirectory() {
  if (g_run.quietInstallDir[0])
    ExpandPathMacros(g_run.installDirectory, g_run.quietInstallDir, PathCapacity);
  else if (!g_run.installDirectory[0] && g_language.set && g_language.set->defaultDirectory)
    CopyText(g_run.installDirectory, PathCapacity, g_language.set->defaultDirectory);
  FormatArg args[2] = {NumberArg(g_language.index), TextArg(g_run.installDirectory)};
  LogLine("Package: language set %d, install directory %s", args, 2);
}

// What the end page decides (the final result code, the restart), and its own programs.
void ApplyEndPageRules() {
  // Documents are not opened: no one is there to read them.
  if (SettleRunOutcome())
    RunActions(EndPageShown, ProgramsOnly, 1);
  else
    g_wizard.userCancelled = true;
}

void RunQuietInstall() {
  // A preview package shows its one page and installs nothing: here there is no page to show.
  if (g_package.previewMode) {
    LogLine("Preview package: nothing is installed");
    return;
  }
  ChooseUnattendedInstallDirectory();
  g_engine.directoryAccepted = false;
  RunInstall();
  ApplyEndPageRules();
  LogRunResult();
}
