#include "package/store.h"

#include <string.h>

#include "common/failure_reason.h"
#include "common/memory.h"
#include "package/stream.h"
#include "package/texts.h"

// The start state is the reset's, which start-up applies first: the store is large and all zero
// but for one field, so a copy of that state kept in the image would cost its whole size.
PackageStore g_package;

// The head of the file, up to offset 200,000, holds the signature; it is read once and searched
// piecewise, so that the six bytes never stand together in the program image.
uint32_t FindPackageStart(FileHandle file) {
  uint32_t fileSize = FileSize(file);
  if (fileSize == 0xFFFFFFFFu || fileSize <= PackageHeadReadOffset) {
    SetFailureReasonWithNumber("no package signature: the file is only %u bytes long", fileSize);
    return 0;
  }
  uint32_t count = fileSize - PackageHeadReadOffset;
  if (count > PackageHeadReadSize) count = PackageHeadReadSize;
  uint8_t* head = (uint8_t*)AllocateMemory(count);
  if (!head) {
    SetFailureReasonWithNumber("out of memory for the head of the file (%u bytes)", count);
    return 0;
  }

  uint32_t start = 0;
  if (SeekTo(file, PackageHeadReadOffset) && ReadExact(file, head, count) == ReadOk) {
    for (uint32_t at = PackageSearchStart - PackageHeadReadOffset; at + PackageMagicSize <= count; ++at) {
      uint32_t first;
      uint16_t last;
      memcpy(&first, head + at, sizeof(first));
      memcpy(&last, head + at + sizeof(first), sizeof(last));
      if (first == PackageMagicHead && last == PackageMagicTail) {
        start = PackageHeadReadOffset + at + PackageMagicSize;
        break;
      }
    }
  }
  ReleaseMemory(head);
  if (start == 0) {
    FormatArg range[2] = {UnsignedArg(PackageSearchStart), UnsignedArg(PackageHeadReadOffset + count)};
    SetFailureReason("no package signature between offsets %u and %u of the file", range, 2);
  }
  return start;
}

// The unpacked size of the chunk whose header was just read: its size field for a stored
// payload, else the u32 in front of the compressed one. ChunkOk, or the failure with its reason.
static int ReadRecordSize(FileHandle file, const ChunkHeader& header, uint32_t* size) {
  bool compressed = (header.kind & ChunkKind::Compressed) != 0;
  *size = header.size;
  if (compressed && ReadExact(file, size, sizeof(*size)) != ReadOk) {
    *size = 0;
    SetFailureReason("the payload ends with the file");
    return ChunkReadFailed;
  }
  // A compressed payload too short for its unpacked size and method byte cannot be unpacked.
  if (compressed && header.size < CompressedPayloadHeader) {
    SetFailureReasonWithNumber("a compressed payload of %u bytes is too short", header.size);
    return ChunkUnpackFailed;
  }
  return ChunkOk;
}

// The payload of size bytes into buffer: all of it, or with keep below size only its first keep
// bytes, the rest unpacked and dropped (or, when stored, found inside the file).
static int ReadPayload(FileHandle file, const ChunkHeader& header, uint8_t* buffer, uint32_t size, uint32_t keep) {
  if (!(header.kind & ChunkKind::Compressed)) {
    bool whole = keep >= size ? ReadExact(file, buffer, size) == ReadOk
                              : ReadExact(file, buffer, keep) == ReadOk &&
                                    (uint64_t)FilePosition(file) + (size - keep) <= FileSize(file);
    if (whole) return ChunkOk;
    SetFailureReasonWithNumber("the payload of %u bytes ends with the file", size);
    return ChunkReadFailed;
  }
  int unpacked = keep >= size ? UnpackToMemory(buffer, &file, size, header.size - 4)
                              : UnpackHead(buffer, keep, &file, size, header.size - 4);
  if (unpacked == StreamOk) return ChunkOk;
  if (unpacked == StreamOutOfMemory) {
    SetFailureReason("out of memory for the buffers that unpack the record");
    return ChunkOutOfMemory;
  }
  SetFailureReasonWithNumber("the payload does not unpack to %u bytes", size);
  return ChunkUnpackFailed;
}

int ReadChunk(FileHandle file, const ChunkHeader& header, uint8_t** record, uint32_t* recordSize) {
  *record = nullptr;
  uint32_t size;
  int result = ReadRecordSize(file, header, &size);
  if (recordSize) *recordSize = size;
  if (result != ChunkOk) return result;
  uint8_t* buffer = (uint8_t*)AllocateMemory(size);
  if (!buffer) {
    SetFailureReasonWithNumber("out of memory for the record (%u bytes)", size);
    return ChunkOutOfMemory;
  }
  result = ReadPayload(file, header, buffer, size, size);
  if (result != ChunkOk) {
    ReleaseMemory(buffer);
    return result;
  }
  *record = buffer;
  return ChunkOk;
}

int ReadChunkHead(FileHandle file, const ChunkHeader& header, uint8_t* head, uint32_t headCapacity,
                  uint32_t* recordSize) {
  memset(head, 0, headCapacity);
  int result = ReadRecordSize(file, header, recordSize);
  return result != ChunkOk ? result : ReadPayload(file, header, head, *recordSize, headCapacity);
}

void FreePackage() {
  ReleaseMemory(g_package.pageImages);
  ReleaseMemory(g_package.background);
  ReleaseMemory(g_package.uninstallerImage);
  ReleaseMemory(g_package.windowSettings);
  ReleaseMemory(g_package.title);
  ReleaseMemory(g_package.layout);
  for (int i = 0; i < g_package.languageCount; ++i) {
    LanguageSet& set = g_package.languages[i];
    ReleaseMemory(set.fileList);
    ReleaseMemory(set.settings);
    ReleaseMemory(set.defaultDirectory);
    ReleaseMemory(set.uninstallBlock);
  }
  ResetPackageStore();
}

void ResetPackageStore() {
  memset(&g_package, 0, sizeof(g_package));
  g_package.previewPage = NoPreviewPage;
  ResetCurrentLanguage();
}
