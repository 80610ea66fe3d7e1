#include "uninstaller/record_rules.h"

#include "common/share_alias.h"
#include "common/text.h"
#include "uninstaller/name_compare.h"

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
    case RuleTooFewComponents:
      return "the registry key has fewer than two components (a hive, Software or the class root as a whole)";
    case RuleSystemKey: return "the registry key belongs to the system";
    case RuleShareAlias:
      return "the path passes through an administrative share (\\\\host\\C$, \\\\host\\ADMIN$) or the "
             "redirector's form (\\\\;...)";
    case RuleDriveRelative: return "the folder is drive-relative (a drive letter without a backslash)";
    case RuleNotALink: return "the shortcut's name does not end in .lnk, .pif or .url";
    case RuleSystemFolder: return "it names a system folder";
    case RuleNotShortcutPlace:
      return "the shortcut's folder is not a Programs, Start Menu, Startup or Desktop folder nor below one";
    case RuleServiceNotOurs: return "the registry key is a service whose ImagePath names no file of this group";
    case RuleSystemIniSection: return "the INI section is one of the system's own in win.ini or system.ini";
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
  if (IsRelativeDirectory(item.directory)) {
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
  if (IsShareAlias(path)) return RuleShareAlias;
  return TextLength(path) >= 260 ? RuleTooLong : RuleOk;
}

// A shortcut's folder: full, and neither drive-relative nor a root (the installer writes the
// folder of a link, which is never a root).
static int CheckShortcutFolder(CountedText folder) {
  const char* text = folder.text;
  if (folder.length == 2 && IsLetter(text[0]) && text[1] == ':') return RuleDriveRelative;
  int rule = CheckFullFolder(text, folder.length);
  if (rule != RuleOk) return rule;
  char path[260];
  if (folder.length >= sizeof path) return RuleTooLong;
  CopyTextPart(path, sizeof path, text, folder.length);
  if (IsRootFolder(path)) return RuleRoot;
  return IsShareAlias(path) ? RuleShareAlias : RuleOk;
}

static bool EndsWithPart(CountedText text, const char* suffix) {
  size_t n = TextLength(suffix);
  return text.length >= n && SameNameNoCase(text.text + text.length - n, n, suffix, n);
}

int ResolveShortcutRecord(char* link, char* folder, size_t capacity, const UninstallShortcutItem& item) {
  link[0] = folder[0] = 0;
  CountedText where = item.savedFolder.length ? item.savedFolder : item.linkFolder;
  int rule = CheckShortcutFolder(where);
  if (rule == RuleOk && item.savedFolder.length) rule = CheckShortcutFolder(item.linkFolder);
  if (rule == RuleOk) rule = CheckName(item.fileName.text, item.fileName.length);
  if (rule == RuleOk && !EndsWithPart(item.fileName, ".lnk") && !EndsWithPart(item.fileName, ".pif") &&
      !EndsWithPart(item.fileName, ".url"))
    rule = RuleNotALink;
  if (rule != RuleOk) return rule;
  if (!AppendPart(folder, capacity, where.text, where.length)) return RuleTooLong;
  RemoveBackslash(folder);
  CopyText(link, capacity, folder);
  if (!AppendPart(link, capacity, "\\", 1)) return RuleTooLong;
  if (!AppendPart(link, capacity, item.fileName.text, item.fileName.length)) return RuleTooLong;
  return TextLength(link) >= 260 ? RuleTooLong : RuleOk;
}

// ---------------------------------------------------------------------------------------------
// The remembered folder

int RememberedValuesOf(const UninstallProduct& product, RememberedValue values[2]) {
  switch (product.dirRegRoot) {
    case RootClasses: values[0] = {0x80000000u, product.dirRegValue}; return 1;
    case RootLocalMachine: values[0] = {0x80000002u, product.dirRegValue}; return 1;
    case RootUsers: values[0] = {0x80000003u, product.dirRegValue}; return 1;
    case RootMachineThenUser: {
      // "MachineValue\UserValue": the installer wrote one of the two.
      CountedText machine = product.dirRegValue, user = product.dirRegValue;
      for (uint32_t i = 0; i < machine.length; i++) {
        if (machine.text[i] != '\\') continue;
        user = {machine.text + i + 1, machine.length - i - 1};
        machine.length = i;
        break;
      }
      values[0] = {0x80000001u, user};
      values[1] = {0x80000002u, machine};
      return 2;
    }
  }
  values[0] = {0x80000001u, product.dirRegValue};
  return 1;
}

int CheckValueName(CountedText value) {
  for (uint32_t i = 0; i < value.length; i++)
    if ((unsigned char)value.text[i] < 0x20) return RuleBadCharacter;
  return RuleOk;
}

int ExpandIniFile(char* path, size_t capacity, CountedText file, const char* windowsFolder,
                  const char* systemFolder) {
  path[0] = 0;
  const char* p = file.text;
  const char* end = file.text + file.length;
  while (p < end) {
    const char* open = p;
    while (open < end && *open != '#') open++;
    if (!AppendPart(path, capacity, p, (uint32_t)(open - p))) return IniTooLong;
    if (open == end) break;
    const char* close = open + 1;
    while (close < end && *close != '#') close++;
    if (close == end) {
      // A lone "#" stays, with what follows it.
      if (!AppendPart(path, capacity, open, (uint32_t)(end - open))) return IniTooLong;
      break;
    }
    size_t length = (size_t)(close - open) + 1;
    const char* folder = SameNameNoCase(open, length, "#Windows#", 9)  ? windowsFolder
                         : SameNameNoCase(open, length, "#System#", 8) ? systemFolder
                                                                        : nullptr;
    if (!folder) return IniUnknownMacro;
    if (!AppendPart(path, capacity, folder, (uint32_t)TextLength(folder))) return IniTooLong;
    p = close + 1;
  }
  if (!FindText(path, "\\") && !FindText(path, "/")) {
    // A bare name: the profile functions keep it in the Windows folder.
    char name[260];
    if (CopyText(name, sizeof name, path) + 1 >= sizeof name) return IniTooLong;
    path[0] = 0;
    if (!AppendPart(path, capacity, windowsFolder, (uint32_t)TextLength(windowsFolder)) ||
        !AppendPart(path, capacity, "\\", 1) || !AppendPart(path, capacity, name, (uint32_t)TextLength(name)))
      return IniTooLong;
  }
  return TextLength(path) >= 260 ? IniTooLong : IniExpanded;
}

// Sections that win.ini and system.ini hold for the system itself.
static const char* const SystemIniSections[] = {
    "boot",        "boot.description", "386Enh",      "drivers",         "drivers32",     "mci",
    "mci32",       "windows",          "desktop",     "fonts",           "FontSubstitutes", "intl",
    "ports",       "devices",          "PrinterPorts", "Extensions",     "keyboard",      "NonWindowsApp",
    "colors",      "sounds",           "Compatibility", "Compatibility32", "embedding",   "mail",
    "MCI Extensions", "network",       "TrueType",    "Wow",
};

bool IsSystemIniFile(const char* path) {
  const char* slash = FindLastChar(path, '\\');
  const char* name = slash ? slash + 1 : path;
  return SamePathNoCase(name, "win.ini") || SamePathNoCase(name, "system.ini");
}

int CheckIniFile(const char* path, CountedText section) {
  uint32_t length = (uint32_t)TextLength(path);
  if (length == 2 && IsLetter(path[0]) && path[1] == ':') return RuleDriveRelative;
  int rule = CheckFullFolder(path, length);
  if (rule != RuleOk) return rule;
  if (IsRootFolder(path)) return RuleRoot;
  if (IsShareAlias(path)) return RuleShareAlias;
  if (length >= 260) return RuleTooLong;
  if (IsSystemIniFile(path))
    for (const char* system : SystemIniSections)
      if (SameNameNoCase(section.text, section.length, system, TextLength(system))) return RuleSystemIniSection;
  return RuleOk;
}
