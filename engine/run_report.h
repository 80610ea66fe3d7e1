// What the engine writes to the run log (/L): each entry's destination and outcome, and the run
// result code with its message. Nothing is written when no log is open.
#pragma once

#include "state/run_result.h"

// "File <destination>: <outcome>".
void LogEntryOutcome(const char* outcome);
// "File <destination>: failed, result code N: <message>", for the run result code.
void LogEntryFailure();
// "Result code N: <message>" (or "Result code 0: success").
void LogRunResult();
// Text n of section 7 ("" when there is none) into destination: a text with "%s" is filled with
// the error file name through the safe formatter; any other text is copied unchanged, its
// percent signs included. The end page shows it; the run log flattens it.
void FormatMessageText(char* destination, unsigned capacity, int n);
// The message of a run result code (FormatMessageText) on one line.
void FormatResultMessage(char* message, unsigned capacity, RunResult code);
