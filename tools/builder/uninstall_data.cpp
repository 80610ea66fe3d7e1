// builder uninstall-data: the uninstall data appended to an installed uninstaller.
//
//   [program image][entry data][group][group]...[end marker: 32639, kind bit 0x2, size 0]
//   group: [4661: u32 count, file records][4662: u32 count, shortcut records]? [block chunks]*
//
// Nothing records where the program image ends, and the chain cannot be walked backwards from
// the end marker. So the data is found forwards: every offset that holds a chunk header with
// id 4661 and kind 0 is a candidate, in file order; a candidate is taken when
//   - its chain of chunks (each header followed by its payload) lands exactly on the end marker
//     in the file's last 8 bytes, and
//   - every chunk 4661 in that chain holds a count of file records that fills it exactly.
// A stray 4661 inside the program image rarely passes both tests; should one pass, its chain ends
// at the real data, so the real groups are still found (after one bogus group at the front).
#include <cstring>

#include "tools/builder/builder.h"
#include "tools/builder/dump_records.h"
#include "tools/builder/names.h"

namespace {

struct Reader {
  const Bytes& bytes;
  uint32_t at, end;
  bool ok = true;
  bool Take(uint32_t count) {
    if (!ok || count > end - at) return ok = false;
    at += count;
    return true;
  }
  uint32_t U8() { return Take(1) ? bytes[at - 1] : 0; }
  uint32_t U16() { return Take(2) ? (uint32_t)(bytes[at - 2] | bytes[at - 1] << 8) : 0; }
  uint32_t U32() {
    if (!Take(4)) return 0;
    const uint8_t* p = &bytes[at - 4];
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
  }
  std::string Counted() {
    uint32_t length = U16();
    if (!Take(length)) return std::string();
    return std::string((const char*)&bytes[at - length], length);
  }
};

ChunkHeader HeaderAt(const Bytes& file, uint32_t at) {
  ChunkHeader h;
  memcpy(&h, file.data() + at, sizeof h);
  return h;
}

bool ParseFileRecords(const Bytes& file, uint32_t payload, uint32_t size,
                      std::vector<UninstallFileRecord>* records) {
  Reader r{file, payload, payload + size};
  uint32_t count = r.U32();
  for (uint32_t i = 0; i < count && r.ok; ++i) {
    UninstallFileRecord record;
    record.directory = r.Counted();
    record.name = r.Counted();
    record.options = (uint8_t)r.U8();
    if (r.ok && records) records->push_back(record);
  }
  return r.ok && r.at == r.end;
}

bool ParseShortcutRecords(const Bytes& file, uint32_t payload, uint32_t size,
                          std::vector<UninstallShortcutRecord>* records) {
  Reader r{file, payload, payload + size};
  uint32_t count = r.U32();
  for (uint32_t i = 0; i < count && r.ok; ++i) {
    UninstallShortcutRecord record;
    record.depth = (uint8_t)r.U8();
    record.linkFolder = r.Counted();
    record.savedFolder = r.Counted();
    record.fileName = r.Counted();
    if (r.ok) records->push_back(record);
  }
  return r.ok && r.at == r.end;
}

// The offsets of the chain's chunks from `start` when it lands exactly on `marker`.
bool WalkChain(const Bytes& file, uint32_t start, uint32_t marker, std::vector<uint32_t>* chain) {
  chain->clear();
  for (uint32_t at = start; at != marker;) {
    if (at > marker || marker - at < sizeof(ChunkHeader)) return false;
    ChunkHeader h = HeaderAt(file, at);
    if (h.size > marker - at - sizeof h) return false;
    if (h.id == UninstallFileList && !ParseFileRecords(file, at + sizeof h, h.size, nullptr)) return false;
    chain->push_back(at);
    at += (uint32_t)sizeof h + h.size;
  }
  return true;
}

}  // namespace

bool ParseUninstallData(const Bytes& file, std::vector<UninstallGroup>* groups, std::string* error) {
  groups->clear();
  if (file.size() < sizeof(ChunkHeader) || file.size() > 0xFFFFFFFFu)
    return *error = "the file is too short", false;
  uint32_t marker = (uint32_t)file.size() - sizeof(ChunkHeader);
  ChunkHeader last = HeaderAt(file, marker);
  if (last.id != ChunkDataStream || !(last.kind & ChunkKind::EndMarker))
    return *error = "the file does not end with an end marker", false;

  std::vector<uint32_t> chain;
  bool found = false;
  for (uint32_t at = 0; at + sizeof(ChunkHeader) <= marker && !found; ++at) {
    if (file[at] != (UninstallFileList & 0xFF) || file[at + 1] != (UninstallFileList >> 8) || file[at + 2] ||
        file[at + 3])
      continue;
    found = WalkChain(file, at, marker, &chain);
  }
  if (!found) return *error = "no chain of uninstall chunks ends in the end marker", false;

  for (uint32_t at : chain) {
    ChunkHeader h = HeaderAt(file, at);
    uint32_t payload = at + (uint32_t)sizeof h;
    if (h.id == UninstallFileList) {
      UninstallGroup group;
      group.offset = at;
      group.hasShortcutList = false;
      ParseFileRecords(file, payload, h.size, &group.files);
      groups->push_back(group);
      continue;
    }
    UninstallGroup& group = groups->back();
    if (h.id == UninstallShortcutList && !group.hasShortcutList && group.block.empty()) {
      group.hasShortcutList = true;
      if (!ParseShortcutRecords(file, payload, h.size, &group.shortcuts))
        return *error = "chunk 4662 at " + std::to_string(at) + " does not hold whole shortcut records",
               false;
      continue;
    }
    UninstallBlockChunk chunk;
    chunk.offset = at;
    chunk.header = h;
    chunk.payload.assign(file.begin() + payload, file.begin() + payload + h.size);
    group.block.push_back(chunk);
  }
  return true;
}

bool DumpUninstallData(const std::string& path, std::string* out, std::string* error) {
  Bytes file;
  if (!ReadWholeFile(path, &file)) return *error = "cannot read \"" + path + "\"", false;
  std::vector<UninstallGroup> groups;
  if (!ParseUninstallData(file, &groups, error)) {
    *error = "\"" + path + "\": " + *error;
    return false;
  }
  Print(out, "uninstaller %s: %zu bytes; %u bytes of program and entry data, then %zu group%s\n",
        path.c_str(), file.size(), groups[0].offset, groups.size(), groups.size() == 1 ? "" : "s");
  for (size_t g = 0; g < groups.size(); ++g) {
    const UninstallGroup& group = groups[g];
    Print(out, "group %zu at %u:\n  files: %zu\n", g + 1, group.offset, group.files.size());
    for (const UninstallFileRecord& f : group.files)
      Print(out, "    directory %s name %s options %s\n", Quoted(f.directory).c_str(), Quoted(f.name).c_str(),
            FlagNames(UninstallOptionNames, f.options).c_str());
    if (group.hasShortcutList) {
      Print(out, "  shortcuts: %zu\n", group.shortcuts.size());
      for (const UninstallShortcutRecord& s : group.shortcuts)
        Print(out, "    depth %u linkFolder %s savedFolder %s fileName %s\n", s.depth,
              Quoted(s.linkFolder).c_str(), Quoted(s.savedFolder).c_str(), Quoted(s.fileName).c_str());
    } else {
      Print(out, "  shortcuts: no chunk 4662\n");
    }
    Print(out, "  block chunks: %zu\n", group.block.size());
    for (const UninstallBlockChunk& chunk : group.block)
      PrintBlockChunk(out, chunk.offset, chunk.header, chunk.payload.data(), "    ");
  }
  Print(out, "end marker at %zu\n", file.size() - sizeof(ChunkHeader));
  return true;
}
