#include "wizard/disk_space_display.h"

#include "common/text.h"
#include "engine/run_driver.h"
#include "package/format.h"
#include "package/texts.h"
#include "state/run_state.h"
#include "wizard/rich_text_markup.h"

static const int SpaceFormat = 8;  // (3, 8): one %d, the megabytes

static void ShowMegabytes(HWND page, int id, uint32_t megabytes) {
  char text[256];
  FormatArg arg = UnsignedArg(megabytes);
  FormatText(text, sizeof text, GetText(PageDirectory, SpaceFormat), &arg, 1);
  RenderMarkup(GetDlgItem(page, id), text);
}

// Every entry at its full size, each taken up to whole clusters: no file is looked up, so that
// the figure follows typing at once.
static uint64_t ListedBytes(uint32_t clusterBytes) {
  uint64_t sum = 0;
  FileEntry* entry = g_language.firstFileEntry;
  for (uint32_t i = 0; entry && i < g_language.fileCount; i++, entry = NextFileEntry(entry))
    sum += RoundUpToCluster(entry->size, clusterBytes);
  return sum;
}

void ShowDiskSpace(HWND page) {
  uint32_t clusterKiB = 1;
  int32_t freeKiB = GetFreeSpaceKiB(g_run.installDirectory, &clusterKiB);
  ShowMegabytes(page, IdSpaceAvailable, AvailableMegabytes(freeKiB));
  ShowMegabytes(page, IdSpaceNeeded, NeededMegabytes(ListedBytes(clusterKiB * 1024)));
}
