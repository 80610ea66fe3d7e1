#include "uninstaller/record_rules.h"

#include "common/text.h"

const char* RecordRuleText(int rule) {
  switch (rule) {
    case RuleOk: return "accepted";
    case RuleNotAbsolute: return "the folder is neither relative to the uninstaller nor a full path";
    case RuleDevicePrefix: return "the path has a device or long-path prefix";
    case RuleDotComponent: return "the path has a \".\" or \"..\" component";
    case RuleEmptyComponent: return "the path has an empty component";
    case RuleBadCharacter: return "a name holds a separator, a \":\" or a control character";
    case RuleTrailingDotOrSpace: return "a name ends in a dot or a space";
    case RuleTooLong: return "the path is too long";
    case RuleRoot: return "the path names a drive or share root";
    case RuleUnknownRoot: return "the registry root is not one of the four";
    case RuleTooFewComponents: return "the registry key has fewer than two components";
    case RuleSystemKey: return "the registry key belongs to the system";
  }
  return "refused";
}

static bool IsSeparator(char c) { return c == '\\' || c == '/'; }
static bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One name between separators.
static int CheckName(const char* name, uint32_t length) {
  if (length == 0) return RuleEmptyComponent;
  if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.'))
    return RuleDotComponent;
  for (uint32_t i = 0; i < length; i++)
    if (name[i] == ':' || IsSeparator(name[i]) || (unsigned char)name[i] < 0x20) return RuleBadCharacter;
  if (name[length - 1] == '.' || name[length - 1] == ' ') return RuleTrailingDotOrSpace;
  return RuleOk;
}

// The names of text[from, length) split at separators.
static int CheckNames(const char* text, uint32_t from, uint32_t length) {
  uint32_t start = from;
  for (uint32_t i = from; i <= length; i++) {
    if (i < length && !IsSeparator(text[i])) continue;
    int rule = CheckName(text + start, i - start);
    if (rule != RuleOk) return rule;
    start = i + 1;
  }
  return RuleOk;
}

// Appends text[0, length) to path with every separator as "\"; false when it does not fit.
static bool AppendPart(char* path, size_t capacity, const char* text, uint32_t length) {
  size_t used = TextLength(path);
  if (used + length >= capacity) return false;
  for (uint32_t i = 0; i < length; i++) path[used + i] = IsSeparator(text[i]) ? '\\' : text[i];
  path[used + length] = 0;
  return true;
}

// A full folder path: "X:" alone, "X:\names", or "\\server\share\names".
static int CheckFullFolder(const char* text, uint32_t length) {
  if (length >= 3 && IsSeparator(text[0]) && IsSeparator(text[1]) &&
      (text[2] == '?' || text[2] == '.'))
    return RuleDevicePrefix;
  if (length >= 4 && IsSeparator(text[0]) && text[1] == '?' && text[2] == '?' && IsSeparator(text[3]))
    return RuleDevicePrefix;
  if (length >= 2 && IsLetter(text[0]) && text[1] == ':') {
    if (length == 2) return RuleOk;
    if (!IsSeparator(text[2])) return RuleNotAbsolute;
    if (length == 3) return RuleOk;  // "X:\" is the root; the caller decides on the name
    return CheckNames(text, 3, length);
  }
  if (length >= 2 && IsSeparator(text[0]) && IsSeparator(text[1])) {
    int rule = CheckNames(text, 2, length);
    if (rule != RuleOk) return rule;
    // The server and the share at least.
    uint32_t separators = 0;
    for (uint32_t i = 2; i < length; i++) separators += IsSeparator(text[i]);
    return separators >= 1 ? RuleOk : RuleNotAbsolute;
  }
  return RuleNotAbsolute;
}

bool IsRootFolder(const char* path) {
  size_t length = TextLength(path);
  while (length > 0 && IsSeparator(path[length - 1])) length--;
  if (length == 2 && IsLetter(path[0]) && path[1] == ':') return true;
  if (length > 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    uint32_t separators = 0;
    for (size_t i = 2; i < length; i++) separators += IsSeparator(path[i]);
    return separators <= 1;
  }
  return false;
}

int ResolveFileRecord(char* path, size_t capacity, const char* ownFolder, const UninstallFileItem& item) {
  path[0] = 0;
  const char* directory = item.directory.text;
  uint32_t length = item.directory.length;
  if (length >= 1 && directory[0] == '.' && (length == 1 || IsSeparator(directory[1]))) {
    // ".", or ".\" and the subfolders: below the uninstaller's own folder.
    if (length > 1) {
      int rule = CheckNames(directory, 2, length);
      if (rule != RuleOk) return rule;
    }
    if (CopyText(path, capacity, ownFolder) + 1 >= capacity) return RuleTooLong;
    if (length > 2 && !AppendPart(path, capacity, directory + 2, length - 2)) return RuleTooLong;
  } else {
    int rule = CheckFullFolder(directory, length);
    if (rule != RuleOk) return rule;
    if (!AppendPart(path, capacity, directory, length)) return RuleTooLong;
  }
  if (item.name.length) {
    int rule = CheckName(item.name.text, item.name.length);
    if (rule != RuleOk) return rule;
    size_t used = TextLength(path);
    if (used == 0 || path[used - 1] != '\\') {
      if (!AppendPart(path, capacity, "\\", 1)) return RuleTooLong;
    }
    if (!AppendPart(path, capacity, item.name.text, item.name.length)) return RuleTooLong;
  }
  RemoveBackslash(path);
  if (IsRootFolder(path)) return RuleRoot;
  return TextLength(path) >= 260 ? RuleTooLong : RuleOk;
}

int ResolveShortcutRecord(char* link, char* folder, size_t capacity, const UninstallShortcutItem& item) {
  link[0] = folder[0] = 0;
  CountedText where = item.savedFolder.length ? item.savedFolder : item.linkFolder;
  int rule = CheckFullFolder(where.text, where.length);
  if (rule == RuleOk && item.savedFolder.length) rule = CheckFullFolder(item.linkFolder.text, item.linkFolder.length);
  if (rule == RuleOk) rule = CheckName(item.fileName.text, item.fileName.length);
  if (rule != RuleOk) return rule;
  if (!AppendPart(folder, capacity, where.text, where.length)) return RuleTooLong;
  RemoveBackslash(folder);
  CopyText(link, capacity, folder);
  if (link[TextLength(link) - 1] != '\\' && !AppendPart(link, capacity, "\\", 1)) return RuleTooLong;
  if (!AppendPart(link, capacity, item.fileName.text, item.fileName.length)) return RuleTooLong;
  return TextLength(link) >= 260 ? RuleTooLong : RuleOk;
}

// Keys that hold the system's own settings, or whole families of other programs' keys: never
// deleted as a whole, whatever a block says. Subkeys of them may be.
static const char* const SystemKeys[] = {
    "Software\\Classes",
    "Software\\Clients",
    "Software\\Microsoft",
    "Software\\Policies",
    "Software\\Wow6432Node",
    "Software\\Classes\\CLSID",
    "Software\\Classes\\Interface",
    "Software\\Classes\\TypeLib",
    "Software\\Classes\\AppID",
    "Software\\Classes\\*",
    "Software\\Microsoft\\Windows",
    "Software\\Microsoft\\Windows NT",
    "Software\\Microsoft\\Windows\\CurrentVersion",
    "Software\\Microsoft\\Windows NT\\CurrentVersion",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce",
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions",
    "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Installer",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts",
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
    "System\\CurrentControlSet",
    "System\\CurrentControlSet\\Control",
    "System\\CurrentControlSet\\Services",
    "System\\ControlSet001",
    "System\\ControlSet002",
    "System\\Setup",
    "Control Panel\\Desktop",
    "Control Panel\\International",
};

int CheckRegistryKey(uint32_t root, CountedText path, char* normalised, size_t capacity) {
  normalised[0] = 0;
  if (root < 0x80000000u || root > 0x80000003u) return RuleUnknownRoot;
  uint32_t length = path.length;
  while (length > 0 && path.text[length - 1] == '\\') length--;  // "Software\Vendor\" is the same key
  if (length == 0) return RuleTooFewComponents;
  uint32_t components = 1;
  for (uint32_t i = 0; i < length; i++) {
    unsigned char c = (unsigned char)path.text[i];
    if (c < 0x20) return RuleBadCharacter;
    if (c != '\\') continue;
    if (i == 0 || path.text[i - 1] == '\\') return RuleEmptyComponent;
    components++;
  }
  if (length >= capacity) return RuleTooLong;
  CopyTextPart(normalised, capacity, path.text, length);
  // Below HKEY_USERS the first component is a user's whole hive.
  const char* rest = normalised;
  if (root == 0x80000003u) {
    rest = FindText(normalised, "\\");
    rest = rest ? rest + 1 : "";
    components--;
  }
  if (components < 2) return RuleTooFewComponents;
  for (const char* key : SystemKeys)
    if (TextsEqualNoCase(rest, key)) return RuleSystemKey;
  return RuleOk;
}
