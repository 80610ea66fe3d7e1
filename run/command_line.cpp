#include "run/command_line.h"

#include "common/text.h"
#include "state/run_state.h"

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* ReadOptionValue(const char* position, char* buffer, uint32_t capacity) {
  buffer[0] = 0;
  while (*position == ' ') ++position;
  char end = ' ';
  if (*position == '"') {
    end = '"';
    ++position;
  }
  uint32_t stored = 0;
  for (; *position && *position != end; ++position)
    if (stored + 1 < capacity) buffer[stored++] = *position;  // the rest of a long value is skipped
  buffer[stored] = 0;
  if (end == '"' && *position == '"') ++position;
  return position;
}

// Handles the option whose letter is at p[-1]; gives where its own text ends.
static const char* ReadOption(char letter, const char* p) {
  switch (letter) {
    case 'B':
      g_run.continuationLanguage = 0;
      if (IsDigit(p[0])) {
        g_run.continuationLanguage = p[0] - '0';
        if (IsDigit(p[1])) g_run.continuationLanguage = g_run.continuationLanguage * 10 + (p[1] - '0');
      }
      break;
    case 'E': g_run.deploymentCodes = true; break;
    case 'D':
      if (UpperAscii(p[0]) == 'E' && UpperAscii(p[1]) == 'L') g_run.tempCopyMode = true;
      break;
    case 'F': g_run.registerUnchanged = true; break;
    case 'H': g_run.noRelaunch = true; break;
    case 'N': g_run.launchSwitch = false; break;
    case 'P': g_run.passiveMode = true; break;
    case 'Q': g_run.quietMode = true; break;
    case 'R':
      if (*p == ' ' || *p == 0) g_run.ignoreDataErrors = true;
      break;
    case 'S': return ReadOptionValue(p, g_run.sourcePath, PathCapacity);
    case 'I': return ReadOptionValue(p, g_run.quietInstallDir, PathCapacity);
    case 'L': return ReadOptionValue(p, g_run.logPath, PathCapacity);
    default: break;  // V and unknown letters are accepted and ignored
  }
  return p;
}

void ParseCommandLine(const char* text) {
  if (!text) return;
  const char* p = text;
  while (*p == ' ') ++p;
  while (*p == '-' || *p == '/') {
    ++p;
    char letter = UpperAscii(*p);
    if (*p) ++p;
    p = ReadOption(letter, p);
    // Options may be written together (/F/N) or apart.
    while (*p && *p != ' ' && *p != '-' && *p != '/') ++p;
    while (*p == ' ') ++p;
  }
  if (g_run.quietMode) g_run.passiveMode = false;  // no window at all wins over a window that asks nothing
}
