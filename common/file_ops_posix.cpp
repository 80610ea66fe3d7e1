// Host twin of the shared file operations, so that the package code can be built, tested and
// fuzzed on the developer's machine. Paths are taken as they are (no drive letters).
#include "common/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static FileHandle ToHandle(int fd) { return fd < 0 ? INVALID_FILE : (FileHandle)(intptr_t)fd; }
static int ToFd(FileHandle file) { return (int)(intptr_t)file; }

FileHandle OpenForReading(const char* path) { return ToHandle(open(path, O_RDONLY)); }
FileHandle OpenForWriting(const char* path) { return ToHandle(open(path, O_WRONLY)); }
FileHandle OpenForReadWrite(const char* path) { return ToHandle(open(path, O_RDWR)); }
FileHandle CreateNewFile(const char* path) {
  return ToHandle(open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644));
}

int ReadExact(FileHandle file, void* buffer, uint32_t count) {
  uint8_t* at = (uint8_t*)buffer;
  while (count > 0) {
    ssize_t got = read(ToFd(file), at, count);
    if (got <= 0) return ReadFailed;
    at += got;
    count -= (uint32_t)got;
  }
  return ReadOk;
}

int WriteExact(FileHandle file, const void* buffer, uint32_t count) {
  ssize_t put = write(ToFd(file), buffer, count);
  if (put < 0) return WriteFailed;
  return (uint32_t)put == count ? WriteOk : WriteShort;
}

uint32_t FilePosition(FileHandle file) { return (uint32_t)lseek(ToFd(file), 0, SEEK_CUR); }

bool SeekTo(FileHandle file, uint32_t offset) { return lseek(ToFd(file), (off_t)offset, SEEK_SET) >= 0; }
bool SeekBy(FileHandle file, int32_t distance) { return lseek(ToFd(file), distance, SEEK_CUR) >= 0; }
bool SeekFromEnd(FileHandle file, int32_t distance) { return lseek(ToFd(file), distance, SEEK_END) >= 0; }

uint32_t FileSize(FileHandle file) {
  struct stat st;
  if (fstat(ToFd(file), &st) != 0) return 0xFFFFFFFFu;
  return (uint32_t)st.st_size;
}

void CloseFile(FileHandle file) {
  if (file != INVALID_FILE) close(ToFd(file));
}

bool FileExists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}
