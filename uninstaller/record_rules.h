// What a record may name before the uninstaller removes anything: the syntax of its paths, the
// shortcut records' names, the remembered folder's INI file. Host-neutral text rules (tested and
// fuzzed on the host); the uninstaller adds the checks that need the system (its special
// folders, the shortcut places, its own uninstall entry). The registry keys' rule is in
// registry_rules.h. What a rule compares is for comparing only: what is removed is what was
// recorded.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "uninstaller/uninstall_data.h"

// Results (ours); RecordRuleText describes each.
enum RecordRule {
  RuleOk = 0,
  RuleNotAbsolute,        // neither ".", ".\...", "X:..." nor "\\server\share..."
  RuleDevicePrefix,       // "\\?\", "\\.\" or "\??\"
  RuleDotComponent,       // a "." or ".." component (other than the leading "." of a relative path)
  RuleEmptyComponent,     // two separators in a row
  RuleBadCharacter,       // ":" inside a name, a control character, or a separator inside a name
  RuleTrailingDotOrSpace, // a name ending in "." or " " (the system would drop it)
  RuleTooLong,
  RuleRoot,               // names a drive or share root itself
  RuleUnknownRoot,        // a registry root other than the four
  RuleTooFewComponents,   // a registry key of fewer than two components
  RuleSystemKey,          // a registry key of the system itself
  RuleShareAlias,         // through "\\host\C$", "\\host\ADMIN$" or "\\;..."
  RuleDriveRelative,      // a shortcut's folder "C:" (the current folder of drive C)
  RuleNotALink,           // a shortcut's name without ".lnk", ".pif" or ".url"
  RuleSystemFolder,       // names a system folder itself
  RuleNotShortcutPlace,   // a shortcut's folder outside the Programs, Start Menu, Startup and Desktop folders
  RuleServiceNotOurs,     // a service key whose ImagePath names no file of the same group
  RuleSystemIniSection,   // a section of the system's own in win.ini or system.ini
};
const char* RecordRuleText(int rule);

// The full path of a file record into path (capacity bytes, at most 260 in use): a relative
// directory resolves against ownFolder (the uninstaller's folder, with its trailing backslash);
// an empty name gives the directory itself (a folder entry). Separators come out as "\".
int ResolveFileRecord(char* path, size_t capacity, const char* ownFolder, const UninstallFileItem& item);

// The link file of a shortcut record (savedFolder when the system stored it there, else
// linkFolder) and the folder that holds it. Both folders are full paths (never drive-relative,
// never a root) and the name is a link's (".lnk", ".pif", ".url").
int ResolveShortcutRecord(char* link, char* folder, size_t capacity, const UninstallShortcutItem& item);

// True when the folder (no trailing backslash needed) is a drive root or a share root.
bool IsRootFolder(const char* path);

// ---------------------------------------------------------------------------------------------
// The remembered folder

// Where the installer may have written the remembered folder in the registry: below dirRegKey
// under one root; for root index 4 under HKEY_LOCAL_MACHINE with the value name before the first
// backslash of dirRegValue and under HKEY_CURRENT_USER with the name after it (without a
// backslash, the whole name under both). Gives the number of places, 1 or 2.
struct RememberedValue {
  uint32_t root;  // a root key handle value
  CountedText value;
};
int RememberedValuesOf(const UninstallProduct& product, RememberedValue values[2]);
// A value name: no control character.
int CheckValueName(CountedText value);

// Results of ExpandIniFile (ours).
enum IniExpansion {
  IniExpanded = 0,
  IniUnknownMacro,  // a path macro other than #Windows# and #System#: the uninstaller cannot know it
  IniTooLong,
};
// The remembered folder's INI file as the installer named it: the macros #Windows# and #System#
// replaced by those folders (each without a trailing backslash, and a lone "#" kept, as the
// installer expands them), then a name without any separator placed in the Windows folder,
// where the profile functions put it. The folders come without a trailing backslash.
int ExpandIniFile(char* path, size_t capacity, CountedText file, const char* windowsFolder,
                  const char* systemFolder);
// An expanded INI file and the remembered folder's section in it: the file is a full path under
// the file records' rules (and no root, no share alias); in win.ini and system.ini the section
// is none of the system's own.
int CheckIniFile(const char* path, CountedText section);
// win.ini and system.ini, in any folder: the system's own, never deleted.
bool IsSystemIniFile(const char* path);
