// What the uninstaller makes of the system's answers: which entries are links it must not enter
// or load, and what a file that cannot be deleted is. (Wine enforces no file permissions and the
// tests run as root, so the denied file is only a table line here, and a test of its own in
// tests/win that runs on Windows.)
#include <gtest/gtest.h>

#include "uninstaller/removal_decisions.h"

TEST(UninstallerRemovalDecisions, LinkEntries) {
  const uint32_t folder = EntryAttributeDirectory, reparse = EntryAttributeReparsePoint;
  const struct {
    const char* label;
    uint32_t attributes, tag;
    bool link;
  } cases[] = {
      {"a plain folder", folder, 0, false},
      {"a plain folder with stale bytes where the tag would be", folder, 0xA0000003, false},
      {"a junction", folder | reparse, 0xA0000003, true},
      {"a symbolic link to a folder", folder | reparse, 0xA000000C, true},
      {"a symbolic link to a file", reparse, 0xA000000C, true},
      {"a Unix symbolic link as Wine reports it", folder | reparse, 0, true},
      {"a deduplicated file", reparse, 0x80000013, false},
      {"a file compressed by the system", reparse, 0x80000017, false},
      {"a cloud file's folder", folder | reparse, 0x9000001A, false},
      {"an application's own tag with the surrogate bit", folder | reparse, 0x20000077, true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsLinkEntry(c.attributes, c.tag), c.link) << c.label;
}

TEST(UninstallerRemovalDecisions, FilesThatCannotBeDeleted) {
  const uint32_t denied = SystemErrorAccessDenied, sharing = SystemErrorSharingViolation;
  const struct {
    const char* label;
    uint32_t deleteError, probeError;
    int outcome;
  } cases[] = {
      {"deleted", 0, 0, DeletionGone},
      {"not there", SystemErrorFileNotFound, 0, DeletionGone},
      {"its folder not there", SystemErrorPathNotFound, 0, DeletionGone},
      {"open in another program", sharing, 0, DeletionAtRestart},
      {"a running program or a loaded library", denied, sharing, DeletionAtRestart},
      {"denied, and it opens for writing", denied, 0, DeletionFailed},
      {"denied, and denied for writing too", denied, denied, DeletionFailed},
      {"denied, and the opening fails otherwise", denied, 1920, DeletionFailed},
      {"a name the system refuses", 123, 0, DeletionFailed},
      {"a write-protected disk", 19, 0, DeletionFailed},
  };
  for (const auto& c : cases) EXPECT_EQ(DecideDeletion(c.deleteError, c.probeError), c.outcome) << c.label;
}
