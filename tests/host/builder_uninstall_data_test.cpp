// Reading back the uninstall data appended to an uninstaller: the groups are found by a forward
// search, so the tests put decoys in the program part.
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "tools/builder/builder.h"

namespace {

void AppendFileRecord(Bytes* out, const std::string& directory, const std::string& name, uint8_t options) {
  AppendCountedString(out, directory);
  AppendCountedString(out, name);
  AppendU8(out, options);
}

void AppendEndMarker(Bytes* out) { AppendChunkHeader(out, ChunkDataStream, ChunkKind::EndMarker, 0); }

// One group as the installer writes it: 4661 with its records, 4662 when asked, the block.
void AppendGroup(Bytes* out, const std::vector<std::vector<std::string>>& files, bool shortcuts,
                 const Bytes& block) {
  Bytes records;
  AppendU32(&records, (uint32_t)files.size());
  for (const auto& f : files) AppendFileRecord(&records, f[0], f[1], (uint8_t)atoi(f[2].c_str()));
  AppendStoredChunk(out, UninstallFileList, records);
  if (shortcuts) {
    Bytes list;
    AppendU32(&list, 1);
    AppendU8(&list, 1);
    AppendCountedString(&list, "C:\\Users\\Public\\Start Menu\\Programs\\Demo");
    AppendCountedString(&list, "");
    AppendCountedString(&list, "Read me.lnk");
    AppendStoredChunk(out, UninstallShortcutList, list);
  }
  AppendBytes(out, block.data(), block.size());
}

// A program image with things that look like chunk 4661 but lead nowhere.
Bytes ProgramWithDecoys() {
  Bytes program = {'M', 'Z'};
  program.resize(300, 0x90);
  AppendChunkHeader(&program, UninstallFileList, 0, 5);  // its chain overshoots
  program.resize(400, 0x90);
  AppendChunkHeader(&program, UninstallFileList, 0, 0x7FFFFFFF);  // beyond the file
  program.resize(500, 0x90);
  return program;
}

Bytes RegistryBlock() {
  Bytes keys;
  AppendU32(&keys, 1);
  AppendU32(&keys, 0x80000002);
  AppendCountedString(&keys, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo");
  Bytes block;
  AppendStoredChunk(&block, 4666, Bytes(12, 0xAB));
  AppendStoredChunk(&block, UninstallRegistryKeys, keys);
  return block;
}

}  // namespace

TEST(BuilderUninstallData, GroupsAreFoundAfterTheProgram) {
  Bytes file = ProgramWithDecoys();
  // The installer's own chunk of the uninstaller's path comes after the lists, before the block.
  Bytes block, uninstallerPath;
  AppendCountedString(&uninstallerPath, "C:\\Apps\\Demo\\uninstall.exe");
  AppendStoredChunk(&block, UninstallerPathChunk, uninstallerPath);
  Bytes registry = RegistryBlock();
  AppendBytes(&block, registry.data(), registry.size());
  AppendGroup(
      &file, {{".", "readme.txt", "0"}, {".\\docs", "manual.txt", "8"}, {"C:\\Windows\\Fonts", "f.ttf", "2"}},
      true, block);
  // A second group appended by a later package that reuses the uninstaller, without shortcuts.
  AppendGroup(&file, {{".", "extra.dll", "5"}}, false, {});
  AppendEndMarker(&file);

  std::vector<UninstallGroup> groups;
  std::string error;
  ASSERT_TRUE(ParseUninstallData(file, &groups, &error)) << error;
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].offset, 500u);
  ASSERT_EQ(groups[0].files.size(), 3u);
  EXPECT_EQ(groups[0].files[1].directory, ".\\docs");
  EXPECT_EQ(groups[0].files[1].name, "manual.txt");
  EXPECT_EQ(groups[0].files[1].options, 8);
  ASSERT_TRUE(groups[0].hasShortcutList);
  ASSERT_EQ(groups[0].shortcuts.size(), 1u);
  EXPECT_EQ(groups[0].shortcuts[0].depth, 1);
  EXPECT_EQ(groups[0].shortcuts[0].linkFolder, "C:\\Users\\Public\\Start Menu\\Programs\\Demo");
  EXPECT_EQ(groups[0].shortcuts[0].savedFolder, "");
  EXPECT_EQ(groups[0].shortcuts[0].fileName, "Read me.lnk");
  ASSERT_EQ(groups[0].block.size(), 2u);
  EXPECT_EQ(groups[0].block[0].header.id, 4666);
  EXPECT_EQ(groups[0].block[1].header.id, UninstallRegistryKeys);
  EXPECT_TRUE(groups[0].hasUninstallerPath);
  EXPECT_EQ(groups[0].uninstallerPath, "C:\\Apps\\Demo\\uninstall.exe");
  EXPECT_FALSE(groups[1].hasUninstallerPath);
  EXPECT_FALSE(groups[1].hasShortcutList);
  ASSERT_EQ(groups[1].files.size(), 1u);
  EXPECT_EQ(groups[1].files[0].name, "extra.dll");
  EXPECT_TRUE(groups[1].block.empty());

  // The printed form names the options and the registry keys.
  char path[] = "/tmp/uninstaller_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, file.data(), file.size()), (ssize_t)file.size());
  close(fd);
  std::string out;
  ASSERT_TRUE(DumpUninstallData(path, &out, &error)) << error;
  unlink(path);
  for (const char* line :
       {"group 1 at 500", "directory \".\\\\docs\" name \"manual.txt\" options CompareExisting",
        "options Font", "options SharedFile|SelfRegistering", "fileName \"Read me.lnk\"",
        "registry key HKEY_LOCAL_MACHINE", "uninstaller path: \"C:\\\\Apps\\\\Demo\\\\uninstall.exe\"",
        "group 2", "shortcuts: no chunk 4662", "uninstaller path: no chunk 4671"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

TEST(BuilderUninstallData, DamagedDataIsRefused) {
  const struct {
    const char* label;
    Bytes (*make)();
  } cases[] = {
      {"no end marker",
       [] {
         Bytes file = ProgramWithDecoys();
         AppendGroup(&file, {{".", "a", "0"}}, false, {});
         return file;
       }},
      {"no group before the end marker",
       [] {
         Bytes file = ProgramWithDecoys();
         AppendEndMarker(&file);
         return file;
       }},
      {"file records that do not fill chunk 4661",
       [] {
         Bytes file = ProgramWithDecoys();
         Bytes records;
         AppendU32(&records, 2);  // says two, holds one
         AppendFileRecord(&records, ".", "a", 0);
         AppendStoredChunk(&file, UninstallFileList, records);
         AppendEndMarker(&file);
         return file;
       }},
      {"a chain that runs past the end marker",
       [] {
         Bytes file = ProgramWithDecoys();
         Bytes records;
         AppendU32(&records, 0);
         AppendStoredChunk(&file, UninstallFileList, records);
         AppendChunkHeader(&file, 4666, 0, 20);
         AppendEndMarker(&file);
         return file;
       }},
      {"too short", [] { return Bytes(5, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<UninstallGroup> groups;
    std::string error;
    EXPECT_FALSE(ParseUninstallData(c.make(), &groups, &error));
    EXPECT_FALSE(error.empty());
  }
}
