#include "state/run_log.h"

#include "common/file_ops.h"

static FileHandle s_log = INVALID_FILE;

bool OpenRunLog(const char* path) {
  CloseRunLog();
  s_log = CreateNewFile(path);
  return s_log != INVALID_FILE;
}

void CloseRunLog() {
  CloseFile(s_log);
  s_log = INVALID_FILE;
}

bool RunLogOpen() { return s_log != INVALID_FILE; }

void LogLine(const char* format, const FormatArg* args, int count) {
  if (s_log == INVALID_FILE) return;
  // A line longer than this is cut; paths and messages fit well within it.
  char line[1536];
  size_t n = FormatText(line, sizeof line - 2, format, args, count);
  line[n++] = '\r';
  line[n++] = '\n';
  WriteExact(s_log, line, (uint32_t)n);
}
