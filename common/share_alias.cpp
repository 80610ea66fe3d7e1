#include "common/share_alias.h"

#include "common/text.h"

static bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "C$" (one letter) or "ADMIN$", letter case ignored.
static bool IsDriveShare(const char* name, size_t length) {
  while (length > 0 && (name[length - 1] == '.' || name[length - 1] == ' ')) length--;
  if (length == 2 && name[1] == '$')
    return (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z');
  const char admin[] = "ADMIN$";
  if (length != sizeof admin - 1) return false;
  for (size_t i = 0; i < length; i++)
    if (UpperAscii(name[i]) != admin[i]) return false;
  return true;
}

bool IsShareAlias(const char* path) {
  if (!path || !IsSeparator(path[0]) || !IsSeparator(path[1])) return false;
  const char* rest = path + 2;
  // The device forms of a share: "\\?\UNC\host\share", "\\.\UNC\host\share".
  if ((rest[0] == '?' || rest[0] == '.') && IsSeparator(rest[1]) && UpperAscii(rest[2]) == 'U' &&
      UpperAscii(rest[3]) == 'N' && UpperAscii(rest[4]) == 'C' && IsSeparator(rest[5]))
    rest += 6;
  if (rest[0] == ';') return true;
  while (*rest && !IsSeparator(*rest)) rest++;  // the host
  if (!*rest) return false;
  const char* share = ++rest;
  while (*rest && !IsSeparator(*rest)) rest++;
  return IsDriveShare(share, (size_t)(rest - share));
}
