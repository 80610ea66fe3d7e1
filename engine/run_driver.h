// The install run: the directory check and the space estimate, preparing a run, driving the file
// loop, finishing it, and the abort of a cancelled run.
#pragma once
#include <stdint.h>

#include "state/run_result.h"

// True when the run can start; false with the run result code set (RunFolderDeclined when the
// user declined to create the install directory).
bool PrepareRun();
// PrepareRun, the file loop with every waiting window message dispatched between entries, then
// FinishRun. Nothing more when PrepareRun fails.
void RunInstall();
// Second pass (or removal of pending files), the lasting records and post-install actions of a
// successful run; clears the run flag. Which page follows is the wizard's to decide.
void FinishRun();
// Closes the package data, deletes the pending temporary files, clears the run flag.
void AbortRun();
// A cancel reached the run, between two entries or while one is read: the run ends cancelled
// (RunCancelled, cancelledByUser), pending files go, the uninstall data records what was placed
// so far and no post-install action runs. The file loop stops at the entry it is reading.
void CancelRun();

// A run result code: RunSucceeded when the install directory is usable (it then ends with a
// backslash), RunInvalidDirectory, or RunFolderDeclined when the user declined to create it.
RunResult CheckInstallDirectory();
// True when the free space of the install directory's drive is not enough.
bool EstimateSpace();

// Free space in KiB; -1 when it cannot be determined, -2 when at least 4 TiB are free.
// clusterKiB (may be null) receives the cluster size in KiB, 1 when unknown.
int32_t GetFreeSpaceKiB(const char* path, uint32_t* clusterKiB);

// The arithmetic of the estimate, apart from the system so that it can be checked with any
// figures. Sizes in bytes, cluster in bytes.
int32_t FreeKiBFromBytes(uint32_t high, uint32_t low);
int32_t FreeKiBFromClusters(uint32_t bytesPerSector, uint32_t sectorsPerCluster, uint32_t freeClusters);
uint32_t ClusterKiB(uint32_t bytesPerSector, uint32_t sectorsPerCluster);
uint32_t RoundUpToCluster(uint32_t size, uint32_t cluster);
// Bytes an entry of size adds on a drive where an existing file of existingSize (when exists)
// is replaced.
uint32_t AddedBytes(uint32_t size, bool exists, uint32_t existingSize, uint32_t cluster);
// True when need plus the largest file (both whole clusters) do not fit in availableKiB; an
// unknown (-1) or huge (-2) free space never is too small.
bool SpaceTooSmall(uint64_t needBytes, uint64_t largestBytes, int32_t availableKiB);
// The directory page's figures, in whole megabytes (a started one counts in full): the free space
// of GetFreeSpaceKiB (unknown counts as none, at least 4 TiB shows as 4 TiB) and a byte count.
uint32_t AvailableMegabytes(int32_t freeKiB);
uint32_t NeededMegabytes(uint64_t bytes);
