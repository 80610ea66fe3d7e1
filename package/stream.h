// The stream layer: reads the package across data-stream volumes and unpacks stored items
// (u8 method, then a zlib or bzip2 stream) into a memory buffer or an open file.
#pragma once
#include <stdint.h>

#include "common/file_ops.h"

// Result codes of the unpack operations (ours; never GetLastError values).
enum StreamResult {
  StreamOk = 0,
  StreamDataError = 1,    // bad method, damaged stream, output larger than the buffer
  StreamOutOfMemory = 2,  // buffers or library state
  StreamReadFailed = 3,
  StreamWriteFailed = 4,
};

// The data stream: volume 0 inside the package, volume k in NAME.Dkk beside the source file.
struct DataStream {
  FileHandle handle;        // the package handle while a run reads file data, else INVALID_FILE
  int volumeNumber;         // 0 for the package itself
  uint32_t volumeLength;    // L of the open volume
  uint32_t unread;          // bytes of the open volume not yet read
  uint32_t earlierTotal;    // L0 + ... + L(k-1)
};

struct StreamState {
  DataStream data;
  uint32_t lastStreamErrorCode;  // base | (library code & 0xFF); 0 after a good zlib unpack
  int messageCountdown;          // pending messages are offered to the wizard every 4,096 bytes read
  // Asked when a volume cannot be opened: true to try again, false to give up. Null means
  // give up at once. The install engine fills it in with the disk prompt.
  bool (*askForDisk)(int diskNumber);
};

extern StreamState g_stream;

// Back to the state the program starts with: no data stream open, no hooks. Closes nothing.
void ResetStreamState();

// Bases of the last stream error code.
enum StreamErrorBase : uint32_t {
  ZlibInitFile = 0x1000,
  ZlibInflateFile = 0x1100,
  BzipInitFile = 0x2000,
  BzipDecompressFile = 0x2100,
  ZlibInitMemory = 0x3000,
  ZlibInflateMemory = 0x3100,
  BzipInitMemory = 0x4000,
  BzipDecompressMemory = 0x4100,
};

constexpr uint32_t StreamInputBufferSize = 8192;
constexpr uint32_t StreamOutputBufferSize = 32768;
constexpr int MessageCountdownStart = 4096;

// 0 when all count bytes were read, else 1. *file may become the next volume's handle when it
// is the data stream's handle.
int ReadStream(FileHandle* file, void* buffer, uint32_t count);

// The input is positioned at the method byte; packedLength counts the method byte (0: up to the
// end of the input file). progress and checksum may be null.
int UnpackToFile(FileHandle output, FileHandle* input, uint32_t packedLength, uint32_t* progress,
                 uint32_t* checksum);
int UnpackToMemory(uint8_t* buffer, FileHandle* input, uint32_t capacity, uint32_t packedLength);
// Unpacks an item as UnpackToMemory does into capacity bytes, and gives the same codes, but
// keeps only its first headCapacity bytes in head (the part the item does not fill is left as it
// was) and drops the rest. For a record that is checked and never used: it costs a fixed buffer
// in place of its whole size.
int UnpackHead(uint8_t* head, uint32_t headCapacity, FileHandle* input, uint32_t capacity, uint32_t packedLength);
