// The folders between a record's base and the record, examined and held open while the records
// below them are removed. A folder that is a link (a junction or a symbolic link) would carry the
// removal into another folder, where it would delete the recorded names: such a folder is not
// entered. Each folder entered is held without delete sharing, so that it can be neither renamed
// nor deleted, nor so replaced by a link, until the records below it are done.
//
// The base is the folder from which a record is taken as it is: the uninstaller's own folder for
// relative records, else the deepest system place above the record, or its root. The base and
// the folders above it are not examined (the system's folder redirection lives there).
#pragma once
#include <stdint.h>

constexpr uint32_t FolderChainPathCapacity = 260;
constexpr int FolderChainLevels = FolderChainPathCapacity / 2;  // every folder takes a name and a backslash

// Results of ReachFolder (ours).
enum FolderReach {
  ReachClear = 0,   // every folder down to the one asked for is held, and none is a link
  ReachBehindLink,  // one of them is a link: what is below it stays
  ReachGone,        // one of them does not exist (or is a file): nothing below it is left
  ReachUnchecked,   // one of them could not be opened: what is below it stays, a failure
};

struct FolderChain {
  char path[FolderChainPathCapacity];  // the base, then the folders held
  uint32_t baseLength;                 // without a trailing backslash
  int levels;
  uint16_t ends[FolderChainLevels];    // where each held folder's path ends in path
  void* handles[FolderChainLevels];
  // The folder below the last held one where the chain stopped, and why (ReachClear: none).
  uint16_t stopEnd;
  int stop;
  uint32_t stopError;
};

// An empty chain.
void InitFolderChain(FolderChain* chain);
// Lets go of every folder held.
void ReleaseFolderChain(FolderChain* chain);

// Holds every folder strictly below base down to folder (both full paths; folder starts with
// base); the folders held before that are not on the way are let go. The same base and folder
// again cost nothing. On ReachUnchecked *error is the system's error and *stoppedAt (when
// given, FolderChainPathCapacity bytes) names the folder at fault for every result but ReachClear.
int ReachFolder(FolderChain* chain, const char* base, const char* folder, uint32_t* error, char* stoppedAt);

// True when the entry at path is itself a link (IsLinkEntry of its attributes and tag); false
// when it is none or is not there.
bool IsLinkAt(const char* path);
