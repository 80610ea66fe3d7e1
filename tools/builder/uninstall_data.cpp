// builder uninstall-data: the uninstall data appended to an installed uninstaller, read by the
// uninstaller's own reader (uninstaller/uninstall_data.h). The data starts after the program
// image when the file starts with one; a dump also looks on past a damaged first group, and
// from the file's start when the image is no PE program, where the uninstaller itself refuses.
#include "tools/builder/builder.h"
#include "tools/builder/dump_records.h"
#include "tools/builder/names.h"
#include "uninstaller/uninstall_data.h"

namespace {

std::string Str(CountedText text) { return std::string(text.text, text.length); }

// The records of one kind of a group; those of the block are printed with the block.
void PrintRecords(std::string* out, UninstallRecordKind kind, const UninstallGroup& group) {
  switch (kind) {
    case RecordFiles:
      Print(out, "  files: %zu\n", group.files.size());
      for (const UninstallFileRecord& f : group.files)
        Print(out, "    directory %s name %s options %s\n", Quoted(f.directory).c_str(), Quoted(f.name).c_str(),
              FlagNames(UninstallOptionNames, f.options).c_str());
      return;
    case RecordShortcuts:
      if (!group.hasShortcutList) {
        Print(out, "  shortcuts: no chunk 4662\n");
        return;
      }
      Print(out, "  shortcuts: %zu\n", group.shortcuts.size());
      for (const UninstallShortcutRecord& s : group.shortcuts)
        Print(out, "    depth %u linkFolder %s savedFolder %s fileName %s\n", s.depth,
              Quoted(s.linkFolder).c_str(), Quoted(s.savedFolder).c_str(), Quoted(s.fileName).c_str());
      return;
    case RecordUninstallerPath:
      if (group.hasUninstallerPath)
        Print(out, "  uninstaller path: %s\n", Quoted(group.uninstallerPath).c_str());
      else
        Print(out, "  uninstaller path: no chunk 4671 (an older installer)\n");
      return;
    case RecordRegistryKeys:
    case RecordProduct: return;
  }
}

}  // namespace

bool ParseUninstallData(const Bytes& file, std::vector<UninstallGroup>* groups, std::string* error) {
  groups->clear();
  if (file.size() > 0xFFFFFFFFu) return *error = "the file is too large", false;
  uint32_t size = (uint32_t)file.size();
  static UninstallData data;
  uint32_t failedAt = 0;
  int result = ParseUninstallData(file.data(), size, ProgramImageLength(file.data(), size), AnyCandidate, &data,
                                  &failedAt);
  if (result != UninstallDataOk) {
    *error = UninstallDataErrorText(result);
    if (failedAt) *error += " (chunk at " + std::to_string(failedAt) + ")";
    return false;
  }
  for (int g = 0; g < data.groupCount; ++g) {
    const UninstallGroupIndex& index = data.groups[g];
    UninstallGroup group;
    group.offset = index.offset;
    for (int kind = 0; kind < UninstallRecordKindCount; ++kind) {
      switch (UninstallRecordKind(kind)) {
        case RecordFiles: {
          RecordReader files = FileRecordsOf(data, index);
          UninstallFileItem item;
          while (ReadFileItem(&files, &item))
            group.files.push_back({Str(item.directory), Str(item.name), item.options});
          break;
        }
        case RecordShortcuts: {
          group.hasShortcutList = index.hasShortcutList;
          RecordReader shortcuts = ShortcutRecordsOf(data, index);
          UninstallShortcutItem link;
          while (ReadShortcutItem(&shortcuts, &link))
            group.shortcuts.push_back({link.depth, Str(link.linkFolder), Str(link.savedFolder), Str(link.fileName)});
          break;
        }
        case RecordUninstallerPath:
          group.hasUninstallerPath = index.hasUninstallerPath;
          group.uninstallerPath = Str(index.uninstallerPath);
          break;
        case RecordRegistryKeys:
        case RecordProduct: break;  // chunks of the block, taken below
      }
    }
    uint32_t at = index.blockStart;
    ChunkHeader header;
    const uint8_t* payload;
    while (NextBlockChunk(data, index, &at, &header, &payload))
      group.block.push_back({at - (uint32_t)sizeof header - header.size, header, Bytes(payload, payload + header.size)});
    groups->push_back(group);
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
  uint32_t program = ProgramImageLength(file.data(), (uint32_t)file.size());
  Print(out, "uninstaller %s: %zu bytes; %u bytes of program and entry data, then %zu group%s\n",
        path.c_str(), file.size(), groups[0].offset, groups.size(), groups.size() == 1 ? "" : "s");
  if (program)
    Print(out, "program image: %u bytes (PE headers)%s\n", program,
          groups[0].offset == program ? "" : "; the data does not start right after it");
  else
    Print(out, "program image: no PE program at the start; the uninstaller would refuse this file\n");
  for (size_t g = 0; g < groups.size(); ++g) {
    const UninstallGroup& group = groups[g];
    Print(out, "group %zu at %u:\n", g + 1, group.offset);
    for (int kind = 0; kind < UninstallRecordKindCount; ++kind)
      PrintRecords(out, UninstallRecordKind(kind), group);
    Print(out, "  block chunks: %zu\n", group.block.size());
    for (const UninstallBlockChunk& chunk : group.block)
      PrintBlockChunk(out, chunk.offset, chunk.header, chunk.payload.data(), "    ");
  }
  Print(out, "end marker at %zu\n", file.size() - sizeof(ChunkHeader));
  return true;
}
