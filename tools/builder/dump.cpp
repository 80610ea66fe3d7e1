// builder dump: prints a setup file's package as the setup program itself reads it. The chunk
// table comes from a walk over the headers with the program's own file operations and
// ReadChunk; the records come from the program's loader (LoadPackage) and its store, so what the
// dump shows is what the installer will see.
#include <stdlib.h>

#include <algorithm>
#include <cstring>

#include "common/failure_reason.h"
#include "common/memory.h"
#include "common/pe_header.h"
#include "package/store.h"
#include "package/stream.h"
#include "package/volumes.h"
#include "state/run_state.h"
#include "tools/builder/builder.h"
#include "tools/builder/dump_records.h"
#include "tools/builder/names.h"
#include "tools/builder/program_identity.h"
#include "tools/builder/stream_method.h"

namespace {

// The PE headers of a program file lie within its first bytes.
constexpr uint32_t HeadersReadSize = 4096;

uint32_t ReadU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

// The loader reads its path buffers from the run-wide state. They are set up for one load and
// the caller's state is put back afterwards, so the dump can run inside a test program too.
class LoaderRun {
 public:
  explicit LoaderRun(const std::string& path) : saved_(g_run) {
    char** paths[] = {&g_run.sourcePath,        &g_run.packagePath,     &g_run.installDirectory,
                      &g_run.scratchPath,       &g_run.errorFileName,   &g_run.uninstallerPath,
                      &g_run.uninstallerFolder, &g_run.quietInstallDir, &g_run.logPath};
    for (char** buffer : paths) *buffer = Allocate(PathCapacity);
    g_run.destination = Allocate(DestinationCapacity);
    g_run.continuationLanguage = 0;
    // The background is chosen for the screen the sample package was made for.
    g_run.screenWidth = 800;
    g_run.screenHeight = 600;
    snprintf(g_run.sourcePath, PathCapacity, "%s", path.c_str());
  }
  ~LoaderRun() {
    FreePackage();
    for (char* buffer : owned_) free(buffer);
    g_run = saved_;
  }
  bool PathFits(const std::string& path) const { return path.size() < PathCapacity; }

 private:
  char* Allocate(size_t size) {
    char* buffer = (char*)calloc(size, 1);
    owned_.push_back(buffer);
    return buffer;
  }
  RunState saved_;
  std::vector<char*> owned_;
};

struct ChunkWalk {
  std::vector<Bytes> resolutionLists;
  std::vector<Bytes> backgrounds;
  bool reachedData = false;
};

// What follows the data stream: nothing in a file as the builder writes it; the padding and the
// certificate table once the file is signed. The installer reads none of it.
void PrintAfterData(FileHandle file, uint32_t fileSize, uint64_t dataEnd, std::string* out) {
  Bytes head(fileSize < HeadersReadSize ? fileSize : HeadersReadSize);
  uint64_t offset = 0, length = 0;
  if (SeekTo(file, 0) && ReadExact(file, head.data(), (uint32_t)head.size()) == ReadOk) {
    if (uint32_t entry = CertificateEntryOffset(head.data(), (uint32_t)head.size())) {
      offset = ReadU32(&head[entry]);
      length = ReadU32(&head[entry + 4]);
    }
  }
  uint32_t after = (uint32_t)(fileSize - dataEnd);
  if (length && offset >= dataEnd && offset + length == fileSize)
    Print(out,
          "  after the data stream: %u bytes that are not package data (%u bytes of padding, then a certificate "
          "table of %u bytes at offset %u: the file is signed)\n",
          after, (uint32_t)(offset - dataEnd), (uint32_t)length, (uint32_t)offset);
  else
    Print(out, "  after the data stream: %u bytes that are not package data\n", after);
}

// Prints the chunk table. Resolution lists and every background are read here (the store keeps
// only the background chosen for the screen).
void WalkHeaders(const std::string& path, std::string* out, ChunkWalk* walk) {
  FileHandle file = OpenForReading(path.c_str());
  if (file == INVALID_FILE) return;
  uint32_t start = FindPackageStart(file);
  uint32_t fileSize = FileSize(file);
  Print(out, "signature at %u (program image of %u bytes)\nchunks:\n", start - PackageMagicSize,
        start - PackageMagicSize);
  uint32_t at = start;
  while (SeekTo(file, at)) {
    ChunkHeader h;
    if (ReadExact(file, &h, sizeof h) != ReadOk) {
      Print(out, "  the file ends at %u before the data stream chunk\n", fileSize);
      break;
    }
    const char* name = NameOf(ChunkIdNames, h.id);
    Print(out, "  %8u  id %5u  %-22s kind %u  size %u", at, h.id, name ? name : "(unknown)", h.kind, h.size);
    uint32_t payload = at + sizeof h;
    if (h.id == ChunkDataStream) {
      uint8_t length[4] = {};
      bool hasLength = ReadExact(file, length, 4) == ReadOk;
      uint32_t l0 = hasLength ? ReadU32(length) : 0;
      uint64_t inFile = hasLength ? fileSize - payload - 4 : 0;
      Print(out, "  L0 %u, %u data bytes in the file\n", l0, (uint32_t)(inFile < l0 ? inFile : l0));
      if (inFile > l0) PrintAfterData(file, fileSize, payload + 4 + l0, out);
      walk->reachedData = true;
      break;
    }
    if ((uint64_t)payload + h.size > fileSize) {
      Print(out, "  runs beyond the end of the file\n");
      break;
    }
    if (h.size == 0) {
      Print(out, "  (empty: skipped)\n");
    } else if (h.kind & ChunkKind::Compressed) {
      uint8_t head[5] = {};
      if (h.size >= CompressedPayloadHeader && ReadExact(file, head, 5) == ReadOk) {
        uint32_t stream = payload + CompressedPayloadHeader;
        std::string method = StreamMethodName(head[4], h.size - CompressedPayloadHeader,
                                              [&](uint32_t offset, void* buffer, uint32_t count) {
                                                return SeekTo(file, stream + offset) &&
                                                       ReadExact(file, buffer, count) == ReadOk;
                                              });
        Print(out, "  unpacked %u  %s\n", ReadU32(head), method.c_str());
      } else {
        Print(out, "  (shorter than its 5-byte head)\n");
      }
    } else {
      Print(out, "  stored\n");
    }
    if ((h.id == ChunkResolutions || h.id == ChunkBackground) && h.size && SeekTo(file, payload)) {
      uint8_t* record = nullptr;
      uint32_t size = 0;
      if (ReadChunk(file, h, &record, &size) == ChunkOk) {
        (h.id == ChunkResolutions ? walk->resolutionLists : walk->backgrounds)
            .push_back(Bytes(record, record + size));
        ReleaseMemory(record);
      } else {
        Print(out, "    (cannot be unpacked)\n");
      }
    }
    at = payload + h.size;
  }
  CloseFile(file);
}

// The method of an entry's data, read from the data stream through the installer's own volume
// layer; empty for an entry without data.
std::string EntryDataMethod(const FileEntry& e) {
  if ((e.flags & FileFlags::DirectoryEntry) || e.storedLength == 0) return std::string();
  auto read = [&](uint32_t offset, void* buffer, uint32_t count) {
    uint64_t at = (uint64_t)e.dataOffset + offset;
    return at <= UINT32_MAX && SeekToEntryData((uint32_t)at) == 0 &&
           ReadStream(&g_stream.data.handle, buffer, count) == 0;
  };
  uint8_t method;
  if (!read(0, &method, 1)) return "(the data cannot be read)";
  return StreamMethodName(method, e.storedLength - 1, [&](uint32_t offset, void* buffer, uint32_t count) {
    return read(1 + offset, buffer, count);
  });
}

void PrintStore(std::string* out) {
  const PackageStore& p = g_package;
  if (p.layout) PrintLayout(out, (const uint8_t*)p.layout, p.layoutSize);
  if (p.pageImages) PrintPageImages(out, (const uint8_t*)p.pageImages, p.pageImagesSize);
  if (p.title) PrintTitle(out, (const uint8_t*)p.title, (uint32_t)strlen(p.title) + 1);
  if (p.windowSettings) PrintWindowSettings(out, (const uint8_t*)p.windowSettings, sizeof(WindowSettings));
  if (p.background) {
    Print(out, "background chosen for an 800 x 600 screen: ");
    PrintBackground(out, (const uint8_t*)p.background, p.backgroundSize);
  }
  for (int i = 0; i < p.languageCount; ++i) {
    const LanguageSet& set = p.languages[i];
    Print(out, "language set %d:\n  default install directory %s\n", i, Quoted(set.defaultDirectory).c_str());
    if (set.settings) PrintSettings(out, (const uint8_t*)set.settings, set.settingsSize);
    if (set.uninstallBlock) {
      Print(out, "  uninstall block (%u bytes):\n", set.uninstallBlockSize);
      PrintBlockChunks(out, set.uninstallBlock, set.uninstallBlockSize, "    ");
    } else {
      Print(out, "  uninstall block: none\n");
    }
    if (set.fileList)
      PrintFileList(out, set.fileList, set.fileListSize, EntryDataMethod);
    else
      Print(out, "  file list: none\n");
  }
  if (p.uninstallerImage) {
    Print(out, "uninstaller image: %u bytes\n", p.uninstallerImageSize);
    *out += DescribeProgramIdentity(Bytes(p.uninstallerImage, p.uninstallerImage + p.uninstallerImageSize), "  ");
  }
  if (p.previewMode) Print(out, "preview: page %u\n", p.previewPage);
}

}  // namespace

bool DumpSetupFile(const std::string& path, std::string* out, std::string* error) {
  Bytes probe;
  if (!ReadWholeFile(path, &probe)) return *error = "cannot read \"" + path + "\"", false;
  Print(out, "file %s: %zu bytes\n", path.c_str(), probe.size());

  LoaderRun run(path);
  if (!run.PathFits(path)) return *error = "the path \"" + path + "\" is too long for the loader", false;
  FileHandle file = OpenForReading(path.c_str());
  uint32_t start = file == INVALID_FILE ? 0 : FindPackageStart(file);
  if (file != INVALID_FILE) CloseFile(file);
  if (start == 0) return *error = "\"" + path + "\": " + FailureReason(), false;

  ChunkWalk walk;
  WalkHeaders(path, out, &walk);
  // The program before the package: the vendor's identity the builder wrote into it.
  probe.resize(std::min<size_t>(probe.size(), start - PackageMagicSize));
  probe.shrink_to_fit();
  Print(out, "program image:\n");
  *out += DescribeProgramIdentity(probe, "  ");
  for (const Bytes& list : walk.resolutionLists) PrintResolutions(out, list.data(), (uint32_t)list.size());
  for (size_t k = 0; k < walk.backgrounds.size(); ++k) {
    Print(out, "background %zu: ", k);
    PrintBackground(out, walk.backgrounds[k].data(), (uint32_t)walk.backgrounds[k].size());
  }

  if (!LoadPackage()) {
    Print(out, "the setup program's loader refuses this package: %s\n", FailureReason());
    return *error = std::string("the package does not load: ") + FailureReason(), false;
  }
  StreamState savedStream = g_stream;
  g_stream.data.handle = INVALID_FILE;
  OpenDataStream();
  PrintStore(out);
  CloseDataStream();
  g_stream = savedStream;

  Print(out, "data stream: L0 %u at %u\n", g_package.dataStreamLength, g_package.dataStreamOrigin);
  uint64_t total = g_package.dataStreamLength;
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
  return true;
}
