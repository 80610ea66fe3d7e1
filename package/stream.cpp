#include "package/stream.h"

#include <string.h>

#include "common/checksum.h"
#include "common/memory.h"
#include "package/format.h"
#include "package/unpack_target.h"
#include "package/volumes.h"
#include "state/wizard_hooks.h"

static const StreamState StartState = {{INVALID_FILE, 0, 0, 0, 0}, 0, 0, nullptr};

StreamState g_stream = StartState;

void ResetStreamState() { g_stream = StartState; }

// The data stream crosses into the next volume file whenever the open one has no unread bytes
// left; the caller's handle follows it.
static int ReadAcrossVolumes(FileHandle* file, uint8_t* at, uint32_t count) {
  DataStream& data = g_stream.data;
  while (count > 0) {
    if (count <= data.unread) {
      if (ReadExact(*file, at, count) != ReadOk) return 1;
      data.unread -= count;
      return 0;
    }
    if (data.unread > 0) {
      if (ReadExact(*file, at, data.unread) != ReadOk) return 1;
      at += data.unread;
      count -= data.unread;
      data.unread = 0;
    }
    *file = OpenNextVolume();
    if (*file == INVALID_FILE) return 1;
  }
  return 0;
}

int ReadStream(FileHandle* file, void* buffer, uint32_t count) {
  int result;
  if (*file != INVALID_FILE && *file == g_stream.data.handle)
    result = ReadAcrossVolumes(file, (uint8_t*)buffer, count);
  else
    result = ReadExact(*file, buffer, count) == ReadOk ? 0 : 1;

  // Counted also after a failed read, so that the window keeps up even when reads fail.
  int64_t countdown = (int64_t)g_stream.messageCountdown - count;
  if (countdown <= 0) {
    countdown = MessageCountdownStart;
    PumpWhileReading();
  }
  g_stream.messageCountdown = (int)countdown;
  return result;
}

// Reads the method byte and works out the compressed length; false when the method byte cannot
// be read (a read failure like any other: a missing volume is not damaged data). A packed length
// of 0 means "up to the end of the input": the stream's own end stops the unpack. File data ends
// with its volume, not with the file: a signed setup file carries its signature after the data.
static bool ReadItemHeader(FileHandle* input, uint32_t packedLength, uint8_t* method,
                           uint32_t* compressedLength) {
  if (ReadStream(input, method, 1) != 0) return false;
  if (packedLength != 0) {
    *compressedLength = packedLength - 1;
  } else if (*input == g_stream.data.handle) {
    *compressedLength = g_stream.data.unread;
  } else {
    uint32_t size = FileSize(*input), position = FilePosition(*input);
    *compressedLength = size != 0xFFFFFFFFu && size > position ? size - position : 0;
  }
  return true;
}

// The method byte chooses the driver and, with the output kind, the bases of the error code.
static int UnpackItem(UnpackTarget& target, FileHandle* input, uint32_t packedLength) {
  uint8_t method;
  uint32_t compressedLength;
  if (!ReadItemHeader(input, packedLength, &method, &compressedLength)) return StreamReadFailed;
  if (compressedLength == 0) return StreamOk;
  bool file = target.output != INVALID_FILE;
  if (method == MethodZlib) {
    target.initBase = file ? ZlibInitFile : ZlibInitMemory;
    target.runBase = file ? ZlibInflateFile : ZlibInflateMemory;
    return InflateItem(target, input, compressedLength);
  }
  if (method == MethodBzip2) {
    target.initBase = file ? BzipInitFile : BzipInitMemory;
    target.runBase = file ? BzipDecompressFile : BzipDecompressMemory;
    return BunzipItem(target, input, compressedLength);
  }
  return StreamDataError;
}

int UnpackToFile(FileHandle output, FileHandle* input, uint32_t packedLength, uint32_t* progress,
                 uint32_t* checksum) {
  if (progress) *progress = 0;
  if (checksum) *checksum = 0;
  UnpackTarget target = {output, nullptr, 0, progress, checksum, 0, 0, nullptr, 0, 0};
  return UnpackItem(target, input, packedLength);
}

int UnpackToMemory(uint8_t* buffer, FileHandle* input, uint32_t capacity, uint32_t packedLength) {
  UnpackTarget target = {INVALID_FILE, buffer, capacity, nullptr, nullptr, 0, 0, nullptr, 0, 0};
  return UnpackItem(target, input, packedLength);
}

int UnpackHead(uint8_t* head, uint32_t headCapacity, FileHandle* input, uint32_t capacity, uint32_t packedLength) {
  uint32_t produced = 0;
  UnpackTarget target = {INVALID_FILE, nullptr, 0, &produced, nullptr, 0, 0, head, headCapacity, capacity};
  return UnpackItem(target, input, packedLength);
}

bool PrepareTarget(UnpackTarget& target) {
  if (!Buffered(target)) return true;
  target.capacity = StreamOutputBufferSize;
  target.buffer = (uint8_t*)AllocateMemory(StreamOutputBufferSize);
  return target.buffer != nullptr;
}

void ReleaseTarget(UnpackTarget& target) {
  if (Buffered(target)) ReleaseMemory(target.buffer);
}

// The head keeps what fits of the output; like a full memory buffer, output past the limit is
// damage.
static int DrainIntoHead(UnpackTarget& target, uint32_t count) {
  uint32_t before = *target.progress;
  if (count > target.limit - before) return StreamDataError;
  if (before < target.headCapacity) {
    uint32_t keep = target.headCapacity - before < count ? target.headCapacity - before : count;
    memcpy(target.head + before, target.buffer, keep);
  }
  return StreamOk;
}

int DrainTarget(UnpackTarget& target, uint32_t count) {
  if (!Buffered(target) || count == 0) return StreamOk;
  int result = StreamOk;
  if (target.output == INVALID_FILE)
    result = DrainIntoHead(target, count);
  else if (WriteExact(target.output, target.buffer, count) != WriteOk)
    result = StreamWriteFailed;
  if (result != StreamOk) return result;
  if (target.checksum) *target.checksum = RollingChecksum(*target.checksum, target.buffer, count);
  if (target.progress) *target.progress += count;
  return StreamOk;
}

void RecordStreamError(uint32_t base, int libraryCode) {
  g_stream.lastStreamErrorCode = base | ((uint32_t)libraryCode & 0xFF);
}

int32_t ReadCompressedInput(FileHandle* input, uint8_t* buffer, uint32_t& remaining) {
  uint32_t take = remaining < StreamInputBufferSize ? remaining : StreamInputBufferSize;
  if (take == 0) return 0;
  if (ReadStream(input, buffer, take) != 0) return -1;
  remaining -= take;
  return (int32_t)take;
}
