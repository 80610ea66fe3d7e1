// bzip2 items: one decompression state per item (the fast algorithm), fed 8 KiB at a time.
#include <bzlib.h>

#include "common/memory.h"
#include "package/stream.h"
#include "package/unpack_target.h"

static int CodeOfBzip2(int result) { return result == BZ_MEM_ERROR ? StreamOutOfMemory : StreamDataError; }

int BunzipItem(UnpackTarget& target, FileHandle* input, uint32_t compressedLength) {
  uint8_t* in = (uint8_t*)AllocateMemory(StreamInputBufferSize);
  if (!in || !PrepareTarget(target)) {
    ReleaseMemory(in);
    ReleaseTarget(target);
    return StreamOutOfMemory;
  }
  bz_stream bz = {};
  int result = BZ2_bzDecompressInit(&bz, 0, 0);
  if (result != BZ_OK) {
    RecordStreamError(target.initBase, result);
    ReleaseMemory(in);
    ReleaseTarget(target);
    return CodeOfBzip2(result);
  }
  bz.next_in = (char*)in;
  bz.next_out = (char*)target.buffer;
  bz.avail_out = target.capacity;

  int failure = StreamOk;
  uint32_t remaining = compressedLength;
  while (true) {
    if (bz.avail_in == 0) {
      int32_t got = ReadCompressedInput(input, in, remaining);
      if (got < 0) {
        failure = StreamReadFailed;
        break;
      }
      bz.next_in = (char*)in;
      bz.avail_in = (unsigned)got;  // 0: the decoder runs on what it holds
    }
    unsigned inBefore = bz.avail_in, outBefore = bz.avail_out;
    result = BZ2_bzDecompress(&bz);
    if (result != BZ_OK && result != BZ_STREAM_END) RecordStreamError(target.runBase, result);
    bool moved = bz.avail_in != inBefore || bz.avail_out != outBefore;
    if (Buffered(target)) {
      failure = DrainTarget(target, target.capacity - bz.avail_out);
      bz.next_out = (char*)target.buffer;
      bz.avail_out = target.capacity;
      if (failure != StreamOk) break;
    }
    if (result != BZ_OK) break;
    // No progress: the stream is cut short, or the caller's buffer is full with data to come.
    if (!moved) {
      failure = StreamDataError;
      break;
    }
  }
  BZ2_bzDecompressEnd(&bz);
  ReleaseMemory(in);
  ReleaseTarget(target);

  if (failure != StreamOk) return failure;
  return result == BZ_STREAM_END ? StreamOk : CodeOfBzip2(result);
}
