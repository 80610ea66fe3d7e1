// The logical data stream over its volumes. Volume 0 lies inside the package (its u32 L0 at the
// data stream origin, then L0 bytes); volume k is the file NAME.Dkk beside the package, [u32 Lk]
// then Lk bytes. Logical offset x lies in the first volume v with L0 + ... + Lv > x.
#include "package/volumes.h"

#include "common/text.h"
#include "package/store.h"
#include "package/stream.h"
#include "state/run_state.h"

// The package path with its extension replaced by ".Dkk" (appended when the name has none).
static void VolumeName(char* name, int volumeNumber) {
  CopyText(name, PathCapacity, g_run.packagePath);
  const char* dot = FindLastChar(name, '.');
  const char* slash = FindLastChar(name, '\\');
  if (dot && (!slash || dot > slash)) name[dot - name] = '\0';
  char suffix[16];
  FormatWithNumber(suffix, sizeof(suffix), ".D%2.2d", volumeNumber);
  AppendText(name, PathCapacity, suffix);
}

// Where a volume's length word lies in its file.
static uint32_t VolumeBase(int volumeNumber) { return volumeNumber == 0 ? g_package.dataStreamOrigin : 0; }

// Volume 0 at its first data byte.
static bool OpenFirstVolume() {
  DataStream& data = g_stream.data;
  data.handle = OpenForReading(g_run.packagePath);
  data.volumeNumber = 0;
  data.volumeLength = g_package.dataStreamLength;
  data.unread = g_package.dataStreamLength;
  data.earlierTotal = 0;
  if (data.handle == INVALID_FILE) return false;
  if (!SeekTo(data.handle, g_package.dataStreamOrigin + 4)) {
    CloseDataStream();
    return false;
  }
  return true;
}

bool OpenDataStream() {
  CloseDataStream();
  return OpenFirstVolume();
}

void CloseDataStream() {
  CloseFile(g_stream.data.handle);
  g_stream.data.handle = INVALID_FILE;
}

// Opens the volume file and reads its length word; INVALID_FILE when either fails.
static FileHandle OpenVolumeFile(const char* name, uint32_t base, uint32_t* length) {
  FileExists(name);  // a directory search first refreshes the drive's view after a disk change
  FileHandle file = OpenForReading(name);
  if (file == INVALID_FILE) return INVALID_FILE;
  if (!SeekTo(file, base) || ReadExact(file, length, 4) != ReadOk) {
    CloseFile(file);
    return INVALID_FILE;
  }
  return file;
}

FileHandle OpenNextVolume() {
  DataStream& data = g_stream.data;
  CloseDataStream();

  // Unread bytes left mean the medium changed during a read: the same volume is opened again
  // and the part already read is skipped.
  uint32_t skip = 0;
  if (data.unread > 0) {
    skip = data.volumeLength - data.unread;
  } else {
    data.earlierTotal += data.volumeLength;
    data.volumeNumber++;
  }
  char name[PathCapacity];
  if (data.volumeNumber == 0)
    CopyText(name, sizeof(name), g_run.packagePath);
  else
    VolumeName(name, data.volumeNumber);

  uint32_t base = VolumeBase(data.volumeNumber), length = 0;
  FileHandle file;
  while ((file = OpenVolumeFile(name, base, &length)) == INVALID_FILE) {
    // Only a run from a temporary copy can ask for another disk; the disk that holds volume k
    // is disk k + 1.
    if (!g_run.tempCopyMode || !g_stream.askForDisk || !g_stream.askForDisk(data.volumeNumber + 1))
      return INVALID_FILE;
  }
  if (skip > length || !SeekBy(file, (int32_t)skip) || FilePosition(file) != base + 4 + skip) {
    CloseFile(file);
    data.volumeLength = data.unread = data.earlierTotal = 0;
    return INVALID_FILE;
  }
  data.handle = file;
  data.volumeLength = length;
  data.unread = length - skip;
  return file;
}

SeekResult SeekToEntryData(uint32_t offset) {
  DataStream& data = g_stream.data;
  // The volumes are read forwards; an offset in an earlier volume starts again from volume 0.
  if (offset < data.earlierTotal || data.handle == INVALID_FILE) {
    CloseDataStream();
    OpenFirstVolume();
  }
  while ((uint64_t)offset >= (uint64_t)data.volumeLength + data.earlierTotal) {
    data.unread = 0;
    if (OpenNextVolume() == INVALID_FILE) {
      // In a temporary copy the user gave up at the disk prompt; otherwise the next read fails.
      if (g_run.tempCopyMode) return SeekGivenUp;
      return SeekDone;
    }
  }
  uint32_t within = offset - data.earlierTotal;
  SeekTo(data.handle, VolumeBase(data.volumeNumber) + 4 + within);
  data.unread = data.volumeLength - within;
  return SeekDone;
}
