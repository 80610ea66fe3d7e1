// The space estimate: what the files of the list add to the install directory's drive, beside
// what that drive has free.
#include <windows.h>

#include "common/text.h"
#include "engine/destination.h"
#include "engine/engine_state.h"
#include "engine/run_driver.h"
#include "package/texts.h"
#include "places/folders.h"
#include "state/run_state.h"

// 4 TiB in KiB does not fit the 32-bit result: such a drive is simply "enough".
static const int32_t HugeFreeSpace = -2;
static const int32_t UnknownFreeSpace = -1;

int32_t FreeKiBFromBytes(uint32_t high, uint32_t low) {
  if (high >= 1024) return HugeFreeSpace;
  // From 2 TiB on the count no longer fits a signed 32-bit value; it is kept at the largest one.
  uint64_t kib = (uint64_t)high * 4194304u + low / 1024;
  return kib > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)kib;
}

int32_t FreeKiBFromClusters(uint32_t bytesPerSector, uint32_t sectorsPerCluster, uint32_t freeClusters) {
  uint64_t kib = (uint64_t)((bytesPerSector * sectorsPerCluster) / 256) * freeClusters / 4;
  return kib > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)kib;
}

uint32_t ClusterKiB(uint32_t bytesPerSector, uint32_t sectorsPerCluster) {
  return (bytesPerSector * sectorsPerCluster + 1023) / 1024;
}

uint32_t RoundUpToCluster(uint32_t size, uint32_t cluster) {
  if (cluster == 0) return size;
  // The last clusters below 4 GiB round up past 32 bits: such a size is kept at the largest one,
  // which is short of the truth by less than a cluster, rather than wrapping to almost nothing.
  // The count of clusters is taken in 32 bits (it cannot overflow: with one byte a cluster
  // nothing is left over), only the product needs 64.
  uint32_t clusters = size / cluster + (size % cluster != 0);
  uint64_t rounded = (uint64_t)clusters * cluster;
  return rounded > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)rounded;
}

uint32_t AddedBytes(uint32_t size, bool exists, uint32_t existingSize, uint32_t cluster) {
  uint32_t alloc = RoundUpToCluster(size, cluster);
  if (!exists) return alloc;
  uint32_t existing = RoundUpToCluster(existingSize, cluster);
  return alloc > existing ? alloc - existing : 0;
}

bool SpaceTooSmall(uint64_t needBytes, uint64_t largestBytes, int32_t availableKiB) {
  if (availableKiB < 0) return false;
  return (needBytes + largestBytes) / 1024 >= (uint64_t)availableKiB;
}

typedef BOOL(WINAPI* FreeSpaceExFunction)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);

int32_t GetFreeSpaceKiB(const char* path, uint32_t* clusterKiB) {
  if (clusterKiB) *clusterKiB = 1;
  if (!path || !path[0]) return UnknownFreeSpace;
  char root[PathCapacity];
  CopyText(root, sizeof root, path);
  if (root[1] == ':' && root[2] == '\\') root[3] = '\0';

  int32_t result = UnknownFreeSpace;
  // Not present on the first systems of the older family; kernel32 is always loaded.
  FreeSpaceExFunction freeSpaceEx =
      (FreeSpaceExFunction)(void*)GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "GetDiskFreeSpaceExA");
  if (freeSpaceEx) {
    char query[PathCapacity];
    CopyText(query, sizeof query, root);
    if (query[0] == '\\' && query[1] == '\\')
      AddBackslash(query, sizeof query);
    else
      RemoveBackslash(query);
    ULARGE_INTEGER available, total, free;
    if (freeSpaceEx(query, &available, &total, &free))
      result = FreeKiBFromBytes(available.HighPart, available.LowPart);
    if (!clusterKiB && result != UnknownFreeSpace) return result;
  }
  DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
  if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
    return result;
  if (result == UnknownFreeSpace) result = FreeKiBFromClusters(bytesPerSector, sectorsPerCluster, freeClusters);
  if (clusterKiB) *clusterKiB = ClusterKiB(bytesPerSector, sectorsPerCluster);
  return result;
}

bool EstimateSpace() {
  uint32_t clusterKiB = 1;
  int32_t available = GetFreeSpaceKiB(g_run.installDirectory, &clusterKiB);
  uint32_t cluster = clusterKiB * 1024;
  g_engine.readOnlyFound = false;
  bool fullSizes = (g_language.set->settings->settingsFlags & SettingsFlags::FullSizeEstimate) != 0;
  uint64_t need = 0, largest = 0;
  // No file lies in a folder that is missing. Entries of one folder follow each other, so the
  // folder last found missing spares the look-ups of the rest of its entries (a new install's
  // look-ups of names in folders that do not exist yet cost Wine a walk up to an existing one).
  char missingFolder[DestinationCapacity] = "";
  FileEntry* entry = g_language.firstFileEntry;
  for (uint32_t i = 0; entry && i < g_language.fileCount; i++, entry = NextFileEntry(entry)) {
    if (entry->flags & (FileFlags::OnSourceMedia | FileFlags::DirectoryEntry)) continue;
    uint32_t alloc = RoundUpToCluster(entry->size, cluster);
    if (alloc > largest) largest = alloc;
    bool isFont = entry->destinationKind == DestFonts;
    if (fullSizes && !isFont && !(entry->flags & FileFlags::AlwaysCompareExisting)) {
      need += alloc;
      continue;
    }
    ResolveDestination(entry);
    if (!g_run.destination[0]) continue;
    // The attributes of the one name, not a directory search (which can read the whole folder).
    WIN32_FILE_ATTRIBUTE_DATA found;
    bool inMissingFolder = IsInFolder(g_run.destination, missingFolder);
    bool exists = !inMissingFolder && GetFileAttributesExA(g_run.destination, GetFileExInfoStandard, &found) != 0;
    if (!exists && !inMissingFolder && GetLastError() == ERROR_PATH_NOT_FOUND)
      CopyTextPart(missingFolder, sizeof missingFolder, g_run.destination, FolderPartLength(g_run.destination));
    need += AddedBytes(entry->size, exists, exists ? found.nFileSizeLow : 0, cluster);
    if (!exists) continue;
    if (isFont)
      entry->flags |= FileFlags::NeverRemove;
    else if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
      g_engine.readOnlyFound = true;
  }
  return SpaceTooSmall(need, largest, available);
}

uint32_t AvailableMegabytes(int32_t freeKiB) {
  if (freeKiB == HugeFreeSpace) return 4u * 1024 * 1024;  // 4 TiB or more
  if (freeKiB < 0) return 0;
  return (uint32_t)(((uint64_t)freeKiB + 1023) / 1024);
}

uint32_t NeededMegabytes(uint64_t bytes) {
  uint64_t megabytes = (bytes + 0xFFFFF) >> 20;
  return megabytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)megabytes;
}
