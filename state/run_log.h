// The plain-text log of a run (option /L). Each line is written to the file at once, so that a
// run that dies leaves what happened up to then. Without /L every call does nothing.
#pragma once
#include "common/text.h"

bool OpenRunLog(const char* path);  // false when the file cannot be created
void CloseRunLog();
bool RunLogOpen();

// One line: format filled with the arguments (common/text.h rules), then a line end.
void LogLine(const char* format, const FormatArg* args = nullptr, int count = 0);
inline void LogLineWithText(const char* format, const char* text) {
  FormatArg a = TextArg(text);
  LogLine(format, &a, 1);
}
inline void LogLineWithNumber(const char* format, int32_t number) {
  FormatArg a = NumberArg(number);
  LogLine(format, &a, 1);
}
