// What the system's answers mean for a removal: whether a folder entry is a link that must not be
// entered, and what a file that cannot be deleted is. Pure functions of those answers, so that
// the host tests them with a table; the uninstaller asks the system and acts on the result.
#pragma once
#include <stdint.h>

// The system's values (named here, since the host build has no Windows headers).
constexpr uint32_t EntryAttributeDirectory = 0x10;        // FILE_ATTRIBUTE_DIRECTORY
constexpr uint32_t EntryAttributeReparsePoint = 0x400;    // FILE_ATTRIBUTE_REPARSE_POINT
constexpr uint32_t ReparseTagNameSurrogate = 0x20000000;  // the tag's bit for "names another entry"
constexpr uint32_t SystemErrorFileNotFound = 2;
constexpr uint32_t SystemErrorPathNotFound = 3;
constexpr uint32_t SystemErrorAccessDenied = 5;
constexpr uint32_t SystemErrorSharingViolation = 32;

// True when an entry with these attributes and reparse tag (FindFirstFile's dwReserved0) stands
// for another entry: a junction, a symbolic link, a mount point (their tags are name surrogates),
// or a reparse point without a tag (what Wine reports for a Unix symbolic link). Other reparse
// points (compressed, deduplicated or cloud files) hold their own data and are entries like any.
bool IsLinkEntry(uint32_t attributes, uint32_t reparseTag);

// What became of a file that DeleteFile was asked to delete.
enum DeletionOutcome {
  DeletionGone = 0,   // deleted, or it was not there
  DeletionAtRestart,  // in use: the system can delete it while it restarts
  DeletionFailed,     // it stays: the removal failed
};

// deleteError: GetLastError after DeleteFile failed (0 when it succeeded). probeError: after an
// access denied, the result of opening the file for writing with full sharing (0 when it opened).
// A program image the system has mapped refuses both the deletion (access denied) and the opening
// for writing (sharing violation); a file whose permissions forbid the deletion does not give a
// sharing violation, and waiting for a restart would not change its permissions.
int DecideDeletion(uint32_t deleteError, uint32_t probeError);
