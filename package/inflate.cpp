// zlib items: one inflate state per item, fed 8 KiB at a time.
#include <zlib.h>

#include "common/memory.h"
#include "package/stream.h"
#include "package/unpack_target.h"

static int CodeOfZlib(int result) { return result == Z_MEM_ERROR ? StreamOutOfMemory : StreamDataError; }

// Resets the output window: the whole file buffer, or what is left of the caller's buffer.
static void OpenWindow(const UnpackTarget& target, z_stream& z) {
  if (Buffered(target)) {
    z.next_out = target.buffer;
    z.avail_out = target.capacity;
  }
}

// One inflate call and the writing of what it produced. Gives the zlib result, or sets *failure
// when the output cannot be written.
static int InflateStep(UnpackTarget& target, z_stream& z, int flush, int* failure) {
  int result = inflate(&z, flush);
  if (result != Z_OK && result != Z_STREAM_END) RecordStreamError(target.runBase, result);
  if (Buffered(target)) {
    *failure = DrainTarget(target, target.capacity - z.avail_out);
    OpenWindow(target, z);
  }
  return result;
}

int InflateItem(UnpackTarget& target, FileHandle* input, uint32_t compressedLength) {
  uint8_t* in = (uint8_t*)AllocateMemory(StreamInputBufferSize);
  if (!in || !PrepareTarget(target)) {
    ReleaseMemory(in);
    ReleaseTarget(target);
    return StreamOutOfMemory;
  }
  z_stream z = {};
  int result = inflateInit(&z);
  if (result != Z_OK) {
    RecordStreamError(target.initBase, result);
    ReleaseMemory(in);
    ReleaseTarget(target);
    return CodeOfZlib(result);
  }
  z.next_out = target.buffer;
  z.avail_out = target.capacity;

  // Feeding: until the stream ends, fails, or the compressed bytes are used up.
  int failure = StreamOk;
  uint32_t remaining = compressedLength;
  while (true) {
    if (z.avail_in == 0) {
      int32_t got = ReadCompressedInput(input, in, remaining);
      if (got < 0) failure = StreamReadFailed;
      if (got <= 0) break;
      z.next_in = in;
      z.avail_in = (uInt)got;
    }
    result = InflateStep(target, z, Z_NO_FLUSH, &failure);
    if (failure != StreamOk || result != Z_OK) break;
  }
  // Finishing: the input is used up; whatever inflate still holds comes out now. A stream cut
  // short ends here with Z_BUF_ERROR.
  if (failure == StreamOk && result == Z_OK) {
    do result = InflateStep(target, z, Z_FINISH, &failure);
    while (failure == StreamOk && result == Z_OK);
  }
  inflateEnd(&z);
  ReleaseMemory(in);
  ReleaseTarget(target);

  if (failure != StreamOk) return failure;
  if (result != Z_STREAM_END) return CodeOfZlib(result);
  g_stream.lastStreamErrorCode = 0;
  return StreamOk;
}
