// The uninstaller's way to its records and its deletion of one file, against the real system:
// the folders on the way are held so that they cannot be renamed, and a file that cannot be
// deleted is told apart as in use or as protected. Links cannot be made from a Windows program
// under Wine (it reports CreateSymbolicLinkA as done and makes nothing, and refuses junctions):
// the end-to-end test makes them from the outside.
#include <windows.h>
#include <sddl.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/win/scratch_folder.h"
#include "tests/win/shell_test_support.h"
#include "uninstaller/file_deletion.h"
#include "uninstaller/folder_chain.h"
#include "uninstaller/removal_decisions.h"

namespace {

bool RunsUnderWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

bool CanRename(const std::string& from) {
  std::string to = from + ".renamed";
  if (!MoveFileA(from.c_str(), to.c_str())) return false;
  MoveFileA(to.c_str(), from.c_str());
  return true;
}

bool SetSecurity(const std::string& path, const char* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor, NULL)) return false;
  BOOL set = SetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, descriptor);
  LocalFree(descriptor);
  return set;
}

}  // namespace

TEST(UninstallRemoval, TheFoldersOnTheWayAreHeldUntilTheWayChanges) {
  ScratchFolder dir("uninstall_chain");
  std::string base = dir.Path("App");
  for (const char* sub : {"", "\\a", "\\a\\b", "\\a\\b\\c", "\\a\\other", "\\locked"})
    ASSERT_TRUE(CreateDirectoryA((base + sub).c_str(), NULL)) << sub;
  ASSERT_TRUE(WriteWholeFile(base + "\\a\\file", {'x'}));

  FolderChain chain;
  InitFolderChain(&chain);
  uint32_t error = 1;
  char at[FolderChainPathCapacity];
  ASSERT_EQ(ReachFolder(&chain, (base + "\\").c_str(), (base + "\\a\\b\\c").c_str(), &error, at), ReachClear);
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(chain.levels, 3);
  for (const char* held : {"\\a", "\\a\\b", "\\a\\b\\c"}) {
    EXPECT_FALSE(CanRename(base + held)) << held;
    EXPECT_FALSE(RemoveDirectoryA((base + held).c_str())) << held;
  }
  // The records inside may go: the folders are held for them.
  ASSERT_TRUE(WriteWholeFile(base + "\\a\\b\\c\\record", {'r'}));
  EXPECT_TRUE(DeleteFileA((base + "\\a\\b\\c\\record").c_str()));

  // A way that parts at a: b and c are let go, a stays held.
  ASSERT_EQ(ReachFolder(&chain, base.c_str(), (base + "\\a\\other").c_str(), &error, at), ReachClear);
  EXPECT_EQ(chain.levels, 2);
  EXPECT_TRUE(CanRename(base + "\\a\\b"));
  EXPECT_FALSE(CanRename(base + "\\a"));

  // Gone: a missing folder, or a file where a folder should be; the same answer for what is below.
  EXPECT_EQ(ReachFolder(&chain, base.c_str(), (base + "\\a\\missing\\deeper").c_str(), &error, at), ReachGone);
  EXPECT_EQ(std::string(at), base + "\\a\\missing");
  EXPECT_EQ(ReachFolder(&chain, base.c_str(), (base + "\\a\\missing\\deeper\\still").c_str(), &error, at), ReachGone);
  EXPECT_EQ(ReachFolder(&chain, base.c_str(), (base + "\\a\\file").c_str(), &error, at), ReachGone);
  EXPECT_EQ(std::string(at), base + "\\a\\file");

  // A folder that another program holds without sharing cannot be examined: what is below stays.
  HANDLE locker = CreateFileA((base + "\\locked").c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, NULL);
  ASSERT_NE(locker, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReachFolder(&chain, base.c_str(), (base + "\\locked\\in").c_str(), &error, at), ReachUnchecked);
  EXPECT_EQ(error, (uint32_t)ERROR_SHARING_VIOLATION);
  EXPECT_EQ(std::string(at), base + "\\locked");
  CloseHandle(locker);
  EXPECT_EQ(chain.levels, 0);
  EXPECT_TRUE(CanRename(base + "\\a"));

  // Nothing outside the base.
  EXPECT_EQ(ReachFolder(&chain, base.c_str(), dir.Path("Other").c_str(), &error, at), ReachUnchecked);
  EXPECT_EQ(ReachFolder(&chain, (base + "\\a").c_str(), (base + "\\ab").c_str(), &error, at), ReachUnchecked);

  // The base itself is never held; releasing lets go of everything.
  ASSERT_EQ(ReachFolder(&chain, base.c_str(), (base + "\\a\\b").c_str(), &error, at), ReachClear);
  ReleaseFolderChain(&chain);
  EXPECT_EQ(chain.levels, 0);
  EXPECT_TRUE(CanRename(base + "\\a\\b"));
  EXPECT_TRUE(CanRename(base + "\\a"));

  // A plain folder or file is no link; nor is a name that is not there.
  EXPECT_FALSE(IsLinkAt((base + "\\a").c_str()));
  EXPECT_FALSE(IsLinkAt((base + "\\a\\file").c_str()));
  EXPECT_FALSE(IsLinkAt((base + "\\nothing").c_str()));
}

TEST(UninstallRemoval, DeletingAFileOnce) {
  ScratchFolder dir("uninstall_delete");
  std::string plain = dir.Path("plain.txt"), held = dir.Path("held.txt");
  ASSERT_TRUE(WriteWholeFile(plain, {'p'}));
  ASSERT_TRUE(WriteWholeFile(held, {'h'}));
  uint32_t error = 1, probe = 1;
  EXPECT_EQ(DeleteFileOnce(plain.c_str(), &error, &probe), DeletionGone);
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(GetFileAttributesA(plain.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(DeleteFileOnce(plain.c_str(), &error, &probe), DeletionGone);
  EXPECT_EQ(error, (uint32_t)ERROR_FILE_NOT_FOUND);

  // Open in another program without delete sharing: in use.
  HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(DeleteFileOnce(held.c_str(), &error, &probe), DeletionAtRestart);
  EXPECT_EQ(error, (uint32_t)ERROR_SHARING_VIOLATION);
  CloseHandle(holder);
  EXPECT_NE(GetFileAttributesA(held.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Windows only: Wine lets a mapped program image be deleted, enforces no file permissions, and
// the tests run as root there. The host table covers the decision.
TEST(UninstallRemoval, AMappedImageIsInUseAProtectedFileIsAFailure) {
  if (RunsUnderWine()) GTEST_SKIP() << "Wine deletes mapped images and enforces no file permissions";
  ScratchFolder dir("uninstall_denied");
  char own[MAX_PATH];
  ASSERT_NE(GetModuleFileNameA(NULL, own, MAX_PATH), 0u);
  std::string image = dir.Path("image.exe");
  ASSERT_TRUE(CopyFileA(own, image.c_str(), FALSE));
  HMODULE mapped = LoadLibraryExA(image.c_str(), NULL, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(mapped, nullptr);
  uint32_t error, probe;
  EXPECT_EQ(DeleteFileOnce(image.c_str(), &error, &probe), DeletionAtRestart);
  EXPECT_EQ(error, (uint32_t)ERROR_ACCESS_DENIED);
  EXPECT_EQ(probe, (uint32_t)ERROR_SHARING_VIOLATION);
  FreeLibrary(mapped);

  // Deletion denied to everyone, on the file and as a child of its folder; writing allowed.
  std::string folder = dir.Path("protected"), file = folder + "\\file.txt";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
  ASSERT_TRUE(WriteWholeFile(file, {'f'}));
  ASSERT_TRUE(SetSecurity(file, "D:P(D;;0x10000;;;WD)(A;;FA;;;WD)"));
  ASSERT_TRUE(SetSecurity(folder, "D:P(D;;0x40;;;WD)(A;OICI;FA;;;WD)"));
  EXPECT_EQ(DeleteFileOnce(file.c_str(), &error, &probe), DeletionFailed);
  EXPECT_EQ(error, (uint32_t)ERROR_ACCESS_DENIED);
  EXPECT_EQ(probe, 0u);
  EXPECT_NE(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
  SetSecurity(folder, "D:(A;OICI;FA;;;WD)");
  SetSecurity(file, "D:(A;;FA;;;WD)");
}
