// builder dump: prints a setup file's package: the chunk chain, then every record.
#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "tools/builder/builder.h"
#include "tools/builder/dump_records.h"
#include "tools/builder/names.h"

namespace {

struct Chunk {
  uint32_t offset;
  ChunkHeader header;
  Bytes record;  // unpacked, or the stored payload
  std::string problem;
};

uint32_t ReadU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

bool Unpack(const uint8_t* packed, uint32_t length, uint8_t method, uint32_t unpackedSize, Bytes* out,
            std::string* problem) {
  out->assign(unpackedSize, 0);
  if (method == MethodZlib) {
    uLongf size = unpackedSize;
    int result = uncompress(out->data(), &size, packed, length);
    if (result != Z_OK) return *problem = "zlib error " + std::to_string(result), false;
    out->resize(size);
    return true;
  }
  if (method == MethodBzip2) {
    unsigned int size = unpackedSize;
    int result = BZ2_bzBuffToBuffDecompress((char*)out->data(), &size, (char*)packed, length, 0, 0);
    if (result != BZ_OK) return *problem = "bzip2 error " + std::to_string(result), false;
    out->resize(size);
    return true;
  }
  *problem = "unknown method " + std::to_string(method);
  return false;
}

// The first signature from offset 1020 on that ends within the first 200,000 bytes.
bool FindSignature(const Bytes& file, uint32_t* offset) {
  Bytes signature;
  AppendSignature(&signature);
  size_t end = std::min<size_t>(file.size(), PackageSearchEnd);
  for (size_t at = PackageSearchStart; at + PackageMagicSize <= end; ++at)
    if (memcmp(file.data() + at, signature.data(), PackageMagicSize) == 0) {
      *offset = (uint32_t)at;
      return true;
    }
  return false;
}

void PrintRecord(std::string* out, const Chunk& chunk, int* language) {
  const uint8_t* r = chunk.record.data();
  uint32_t n = (uint32_t)chunk.record.size();
  switch (chunk.header.id) {
    case ChunkLayout: PrintLayout(out, r, n); break;
    case ChunkPageImages: PrintPageImages(out, r, n); break;
    case ChunkBackground: PrintBackground(out, r, n); break;
    case ChunkTitle: PrintTitle(out, r, n); break;
    case ChunkWindowSettings: PrintWindowSettings(out, r, n); break;
    case ChunkResolutions: PrintResolutions(out, r, n); break;
    case ChunkSettings:
      Print(out, "language set %d:\n", ++*language);
      PrintSettings(out, r, n);
      break;
    case ChunkFileList: PrintFileList(out, r, n); break;
    case ChunkUninstallBlock:
      Print(out, "  uninstall block (%u bytes):\n", n);
      PrintBlockChunks(out, r, n, "    ");
      break;
    case ChunkUninstallerImage: Print(out, "uninstaller image: %u bytes\n", n); break;
    case ChunkPreview:
      if (n >= 4)
        Print(out, "preview: page %u, language %u\n", r[0] | r[1] << 8, r[2] | r[3] << 8);
      else
        Print(out, "preview: %u bytes, shorter than the record\n", n);
      break;
    default: break;
  }
}

}  // namespace

bool DumpSetupFile(const std::string& path, std::string* out, std::string* error) {
  Bytes file;
  if (!ReadWholeFile(path, &file)) return *error = "cannot read \"" + path + "\"", false;
  uint32_t signature;
  if (!FindSignature(file, &signature)) return *error = "\"" + path + "\" holds no package signature", false;
  Print(out, "file %s: %zu bytes\nsignature at %u (program image of %u bytes)\n", path.c_str(), file.size(),
        signature, signature);

  std::vector<Chunk> chunks;
  uint32_t at = signature + PackageMagicSize;
  bool complete = false;
  uint32_t dataOrigin = 0, dataLength = 0;
  Print(out, "chunks:\n");
  while (true) {
    if (file.size() - at < sizeof(ChunkHeader)) {
      Print(out, "  the file ends at %zu before the data stream chunk\n", file.size());
      break;
    }
    Chunk chunk;
    chunk.offset = at;
    memcpy(&chunk.header, file.data() + at, sizeof chunk.header);
    const ChunkHeader& h = chunk.header;
    const char* name = NameOf(ChunkIdNames, h.id);
    Print(out, "  %8u  id %5u  %-22s kind %u  size %u", at, h.id, name ? name : "(unknown)", h.kind, h.size);
    uint32_t payload = at + sizeof(ChunkHeader);
    if (h.id == ChunkDataStream) {
      dataOrigin = payload;
      dataLength = file.size() - payload >= 4 ? ReadU32(file.data() + payload) : 0;
      uint64_t present = file.size() - payload >= 4 ? file.size() - payload - 4 : 0;
      Print(out, "  L0 %u, %llu data bytes in the file\n", dataLength, (unsigned long long)present);
      complete = present >= dataLength;
      break;
    }
    if (h.size > file.size() - payload) {
      Print(out, "  runs beyond the end of the file\n");
      break;
    }
    if (h.size == 0) {
      Print(out, "  (empty: skipped)\n");
    } else if (h.kind & ChunkKind::Compressed) {
      if (h.size < CompressedPayloadHeader) {
        chunk.problem = "compressed payload shorter than 5 bytes";
      } else {
        uint32_t unpacked = ReadU32(file.data() + payload);
        uint8_t method = file[payload + 4];
        const char* methodName = NameOf(MethodNames, method);
        Print(out, "  unpacked %u  %s", unpacked, methodName ? methodName : "unknown method");
        Unpack(file.data() + payload + 5, h.size - 5, method, unpacked, &chunk.record, &chunk.problem);
      }
      Print(out, "%s%s\n", chunk.problem.empty() ? "" : "  ", chunk.problem.c_str());
    } else {
      chunk.record.assign(file.begin() + payload, file.begin() + payload + h.size);
      Print(out, "  stored\n");
    }
    if (h.size != 0 && chunk.problem.empty()) chunks.push_back(chunk);
    at = payload + h.size;
  }

  int language = -1;
  for (const Chunk& chunk : chunks) PrintRecord(out, chunk, &language);

  if (dataOrigin) {
    Print(out, "data stream: origin %u, L0 %u%s\n", dataOrigin, dataLength, complete ? "" : " (incomplete)");
    uint64_t total = dataLength;
    for (int k = 1;; ++k) {
      std::string name = VolumeFileName(path, k);
      Bytes volume;
      if (!ReadWholeFile(name, &volume)) break;
      uint32_t length = volume.size() >= 4 ? ReadU32(volume.data()) : 0;
      Print(out, "  volume %d: %s, L%d %u, %zu bytes%s\n", k, name.c_str(), k, length, volume.size(),
            volume.size() >= 4 && volume.size() - 4 >= length ? "" : " (shorter than its length)");
      total += length;
    }
    Print(out, "  logical data stream: %llu bytes\n", (unsigned long long)total);
  }
  if (!complete) return *error = "the package is incomplete", false;
  return true;
}
