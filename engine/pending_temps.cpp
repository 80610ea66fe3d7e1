#include "engine/pending_temps.h"

#include <windows.h>

#include "common/memory.h"
#include "common/text.h"

static char** s_names;  // s_count slots, each null or a name of its own allocation
static uint32_t s_count;

bool PreparePendingTemps(uint32_t count) {
  RemovePendingTemps();
  if (count == 0) return true;
  if (count > 0xFFFFFFFFu / sizeof(char*)) return false;
  s_names = (char**)AllocateMemory(count * (uint32_t)sizeof(char*));
  if (!s_names) return false;
  s_count = count;
  return true;
}

const char* PendingTemp(uint32_t index) { return index < s_count ? s_names[index] : nullptr; }

bool KeepPendingTemp(uint32_t index, const char* name) {
  if (index >= s_count) return false;
  ForgetPendingTemp(index, false);
  uint32_t length = (uint32_t)TextLength(name) + 1;
  char* copy = (char*)AllocateMemory(length);
  if (!copy) return false;
  CopyText(copy, length, name);
  s_names[index] = copy;
  return true;
}

void ForgetPendingTemp(uint32_t index, bool deleteFile) {
  if (index >= s_count || !s_names[index]) return;
  if (deleteFile) DeleteFileA(s_names[index]);
  ReleaseMemory(s_names[index]);
}

void RemovePendingTemps() {
  for (uint32_t i = 0; i < s_count; i++) ForgetPendingTemp(i, true);
  ReleaseMemory(s_names);
  s_count = 0;
}
