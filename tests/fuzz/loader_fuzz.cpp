// The package loader and the readers that trust what it checked (GetText, NextFileEntry, the
// page templates) over arbitrary bytes. The input is the package itself: it is written after
// 1,020 zero bytes, where a program image would be, so that the signature search finds it.
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "package/store.h"
#include "package/texts.h"
#include "state/run_state.h"

// A 32-bit process cannot hold the huge records a damaged header may declare: large allocations
// fail (null) as they would there, instead of ending the run of the fuzzer.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=32";
}

static char g_source[PathCapacity], g_package_path[PathCapacity], g_install[PathCapacity],
    g_scratch[PathCapacity];

static volatile uint32_t g_sink;

static void Consume(const void* data, size_t count) {
  const uint8_t* bytes = (const uint8_t*)data;
  for (size_t i = 0; i < count; ++i) g_sink += bytes[i];
}

// Reads everything the store promises to be safe to read.
static void ReadEverything() {
  for (int set = 0; set < g_package.languageCount; ++set) {
    SelectLanguage(set);
    for (int section = -1; section <= TextSectionCount; ++section)
      for (int index = -1; index < 40; ++index) {
        const char* text = GetText(section, index);
        Consume(text, strlen(text));
      }
    for (int field = 0; field < 8; ++field) Consume(SettingsText(field), strlen(SettingsText(field)));
    FileEntry* entry = g_language.firstFileEntry;
    for (uint32_t i = 0; i < g_language.fileCount; ++i, entry = NextFileEntry(entry))
      Consume(entry, entry->recordSize);
    Consume(g_language.set->settings->pageSequence, 12);
  }
  if (g_package.title) Consume(g_package.title, strlen(g_package.title));
  for (const PageTemplate* page : g_package.pageTemplates) {
    if (!page) continue;
    const uint8_t* base = (const uint8_t*)page;
    Consume(base + page->bodyControlOffset, page->bodyControlCount * sizeof(ControlTemplate));
    Consume(base + page->headerControlOffset, page->headerControlCount * sizeof(ControlTemplate));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  snprintf(g_source, sizeof g_source, "/tmp/tovik_loader_fuzz_%d.exe", (int)getpid());
  FILE* file = fopen(g_source, "wb");
  if (!file) return 0;
  static const uint8_t image[PackageSearchStart] = {};
  fwrite(image, 1, sizeof image, file);
  fwrite(data, 1, size, file);
  fclose(file);

  g_run.sourcePath = g_source;
  g_run.packagePath = g_package_path;
  g_run.installDirectory = g_install;
  g_run.scratchPath = g_scratch;
  g_run.screenWidth = 1024;
  g_run.screenHeight = 768;
  for (int continuation = 0; continuation < 2; ++continuation) {
    g_run.continuationLanguage = continuation;
    if (LoadPackage()) ReadEverything();
    FreePackage();
  }
  unlink(g_source);
  return 0;
}
