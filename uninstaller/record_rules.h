// What a record may name before the uninstaller removes anything: the syntax of its paths and
// registry keys. Host-neutral text rules (tested and fuzzed on the host); the uninstaller adds the
// checks that need the system (its special folders, its own uninstall entry).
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
};
const char* RecordRuleText(int rule);

// The full path of a file record into path (capacity bytes, at most 260 in use): a relative
// directory resolves against ownFolder (the uninstaller's folder, with its trailing backslash);
// an empty name gives the directory itself (a folder entry). Separators come out as "\".
int ResolveFileRecord(char* path, size_t capacity, const char* ownFolder, const UninstallFileItem& item);

// The link file of a shortcut record (savedFolder when the system stored it there, else
// linkFolder) and the folder that holds it.
int ResolveShortcutRecord(char* link, char* folder, size_t capacity, const UninstallShortcutItem& item);

// A registry key of chunk 4663 (or a remembered folder's key): one of HKEY_CLASSES_ROOT,
// HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_USERS, at least two components (below the user's
// own key under HKEY_USERS), no empty component, and none of the system's own keys as a whole.
// The key goes to normalised (capacity bytes) without a trailing backslash.
int CheckRegistryKey(uint32_t root, CountedText path, char* normalised, size_t capacity);

// True when the folder (no trailing backslash needed) is a drive root or a share root.
bool IsRootFolder(const char* path);
