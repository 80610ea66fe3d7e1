#include "engine/run_report.h"

#include "common/text.h"
#include "engine/engine_state.h"
#include "package/texts.h"
#include "state/run_log.h"
#include "state/run_state.h"

void FormatMessageText(char* destination, unsigned capacity, int n) {
  const char* text = GetText(SectionMessages, n);
  if (FindText(text, "%s"))
    FormatWithText(destination, capacity, text, g_run.errorFileName);
  else
    CopyText(destination, capacity, text);
}

void FormatResultMessage(char* message, unsigned capacity, RunResult code) {
  FormatMessageText(message, capacity, code);
  // Messages carry line breaks; a log line must not.
  for (char* c = message; *c; c++)
    if (*c == '\r' || *c == '\n') *c = ' ';
}

void LogEntryOutcome(const char* outcome) {
  FormatArg args[2] = {TextArg(g_run.destination), TextArg(outcome)};
  LogLine("File %s: %s", args, 2);
}

void LogEntryFailure() {
  char message[1024];
  FormatResultMessage(message, sizeof message, g_engine.runResultCode);
  FormatArg args[3] = {TextArg(g_run.destination), NumberArg(g_engine.runResultCode), TextArg(message)};
  LogLine("File %s: failed, result code %d: %s", args, 3);
}

void LogRunResult() {
  RunResult code = g_engine.runResultCode;
  char message[1024];
  if (code == RunSucceeded)
    CopyText(message, sizeof message, "success");
  else
    FormatResultMessage(message, sizeof message, code);
  FormatArg args[2] = {NumberArg(code), TextArg(message)};
  LogLine("Result code %d: %s", args, 2);
}
