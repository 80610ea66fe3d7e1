// What the engine writes to the run log (/L): each entry's destination and outcome, and the run
// result code with its message. Nothing is written when no log is open.
#pragma once

// "File <destination>: <outcome>".
void LogEntryOutcome(const char* outcome);
// "File <destination>: failed, result code N: <message>", for the run result code.
void LogEntryFailure();
// "Result code N: <message>" (or "Result code 0: success").
void LogRunResult();
// The message of a run result code: text (7, code) filled with the error file name, on one line.
void FormatResultMessage(char* message, unsigned capacity, int code);
