#include "common/program_entry.h"

// The program's path ends at the first blank or control character outside double quotes; the
// blanks after it are not part of the arguments. The bytes are compared unsigned, so that a
// letter beyond ASCII in an unquoted path (or the trail byte of a double-byte character, which
// is never a blank or a quote) stays part of the path.
const char* CommandLineArguments(const char* commandLine) {
  if (!commandLine) return "";
  const unsigned char* p = (const unsigned char*)commandLine;
  bool quoted = false;
  for (; *p > ' ' || (*p && quoted); ++p) {
    if (*p == '"') quoted = !quoted;
  }
  while (*p && *p <= ' ') ++p;
  return (const char*)p;
}
