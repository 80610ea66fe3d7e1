// LoadPackage: one walk over the chunk chain, from the first header after the signature to the
// data stream, keeping every record in the store.
//
//   [signature][u16 id][u16 kind][u32 size][payload] ... [u16 32639][u16 kind][u32 L0][u32 L0][L0 bytes]
#include <string.h>

#include "common/failure_reason.h"
#include "common/memory.h"
#include "common/text.h"
#include "package/background_choice.h"
#include "package/default_directory.h"
#include "package/messages.h"
#include "package/record_checks.h"
#include "package/screen_size.h"
#include "package/store.h"
#include "package/stream.h"
#include "package/text_slots.h"
#include "package/texts.h"
#include "state/run_state.h"

namespace {

struct Walk {
  FileHandle file;
  bool continuation;        // a continuation run: no images, and the copy ends after L0
  int backgroundCountdown;  // chunks of ChunkBackground still to skip; -1: none is wanted
  bool keepsBackground;     // false: the chosen background is unpacked and checked, not kept
  bool resolutionsSeen;
  int previewLanguage;
  bool complete;
};

// Reads a record that the package holds once; a second chunk of the same kind is damage.
bool KeepOnce(Walk& walk, const ChunkHeader& header, uint8_t* existing, uint8_t** record,
              uint32_t* size) {
  if (existing) {
    SetFailureReason("a second chunk of this kind; the package holds one");
    return false;
  }
  return ReadChunk(walk.file, header, record, size) == ChunkOk;
}

bool LoadLayout(Walk& walk, const ChunkHeader& header) {
  uint8_t* record = nullptr;
  if (!KeepOnce(walk, header, (uint8_t*)g_package.layout, &record, &g_package.layoutSize)) return false;
  g_package.layout = (LayoutRecord*)record;
  return CheckLayout(record, g_package.layoutSize, g_package.pageTemplates);
}

bool LoadPageImages(Walk& walk, const ChunkHeader& header) {
  uint8_t* record = nullptr;
  if (!KeepOnce(walk, header, (uint8_t*)g_package.pageImages, &record, &g_package.pageImagesSize))
    return false;
  g_package.pageImages = (PageImageList*)record;
  return CheckPageImages(record, g_package.pageImagesSize);
}

bool LoadTitle(Walk& walk, const ChunkHeader& header) {
  uint8_t* record = nullptr;
  uint32_t size = 0;
  if (!KeepOnce(walk, header, (uint8_t*)g_package.title, &record, &size)) return false;
  g_package.title = (char*)record;
  return CheckTitle(record, size);
}

bool LoadWindowSettings(Walk& walk, const ChunkHeader& header) {
  uint8_t* record = nullptr;
  uint32_t size = 0;
  if (!KeepOnce(walk, header, (uint8_t*)g_package.windowSettings, &record, &size)) return false;
  g_package.windowSettings = (WindowSettings*)record;
  return CheckWindowSettings(record, size);
}

bool LoadUninstallerImage(Walk& walk, const ChunkHeader& header) {
  return KeepOnce(walk, header, g_package.uninstallerImage, &g_package.uninstallerImage,
                  &g_package.uninstallerImageSize);
}

// The screen decides which of the ChunkBackground chunks that follow is loaded.
bool ChooseBackground(Walk& walk, const ChunkHeader& header) {
  if (walk.resolutionsSeen) {
    SetFailureReason("a second resolution list; the package holds one");
    return false;
  }
  walk.resolutionsSeen = true;
  uint8_t* record = nullptr;
  uint32_t size = 0;
  if (ReadChunk(walk.file, header, &record, &size) != ChunkOk) return false;
  bool fits = CheckResolutions(record, size);
  if (fits) {
    const ResolutionList* list = (const ResolutionList*)record;
    int width, height;
    ReadScreenSize(&width, &height);
    walk.backgroundCountdown = ChooseBackgroundEntry(list->entries, list->count, width, height);
  }
  ReleaseMemory(record);
  return fits;
}

bool LoadBackground(Walk& walk, const ChunkHeader& header) {
  if (walk.backgroundCountdown != 0) {
    if (walk.backgroundCountdown > 0) walk.backgroundCountdown--;
    return true;
  }
  walk.backgroundCountdown = -1;
  if (!walk.keepsBackground) {
    BackgroundBitmap headers;
    uint32_t size;
    return ReadChunkHead(walk.file, header, (uint8_t*)&headers, sizeof(headers), &size) == ChunkOk &&
           CheckBackground(headers, size);
  }
  uint8_t* record = nullptr;
  if (ReadChunk(walk.file, header, &record, &g_package.backgroundSize) != ChunkOk) return false;
  g_package.background = (BackgroundBitmap*)record;
  return CheckBackground(*g_package.background, g_package.backgroundSize);
}

// The first 0xFF of the page sequence becomes the closing page, and the end moves one on.
void CompletePageSequence(SettingsRecord* settings) {
  for (int j = 0; j < PageKindCount; ++j) {
    if (settings->pageSequence[j] == PageSequenceEnd) {
      settings->pageSequence[j] = PageClosing;
      settings->pageSequence[j + 1] = PageSequenceEnd;
      return;
    }
  }
}

// Each ChunkSettings opens a language set: its record, its texts and its default directory.
bool OpenLanguageSet(Walk& walk, const ChunkHeader& header) {
  if (g_package.languageCount == MaxLanguageSets) {
    SetFailureReasonWithNumber("more than %u language sets", MaxLanguageSets);
    return false;
  }
  LanguageSet& set = g_package.languages[g_package.languageCount++];
  uint8_t* record = nullptr;
  if (ReadChunk(walk.file, header, &record, &set.settingsSize) != ChunkOk) return false;
  set.settings = (SettingsRecord*)record;
  if (!CheckSettings(set)) return false;
  set.defaultDirectory = (char*)AllocateMemory(PathCapacity);
  if (!set.defaultDirectory) {
    SetFailureReasonWithNumber("out of memory for the default directory (%u bytes)", PathCapacity);
    return false;
  }
  ResolveDefaultDirectory(set);
  CopyText(set.defaultDirectory, PathCapacity, g_run.installDirectory);
  CompletePageSequence(set.settings);
  return true;
}

// The file list and the uninstall block belong to the language set opened last.
LanguageSet* CurrentSet() {
  if (g_package.languageCount == 0) {
    SetFailureReason("it comes before any settings chunk, which opens a language set");
    return nullptr;
  }
  return &g_package.languages[g_package.languageCount - 1];
}

bool LoadFileList(Walk& walk, const ChunkHeader& header) {
  LanguageSet* set = CurrentSet();
  return set && KeepOnce(walk, header, set->fileList, &set->fileList, &set->fileListSize) &&
         CheckFileList(set->fileList, set->fileListSize);
}

bool LoadUninstallBlock(Walk& walk, const ChunkHeader& header) {
  LanguageSet* set = CurrentSet();
  return set && KeepOnce(walk, header, set->uninstallBlock, &set->uninstallBlock,
                         &set->uninstallBlockSize);
}

// A preview package shows one page and installs nothing: it counts as complete.
bool ReadPreview(Walk& walk, const ChunkHeader& header) {
  PreviewRecord preview;
  if ((header.kind & ChunkKind::Compressed) || header.size != sizeof(preview) ||
      ReadExact(walk.file, &preview, sizeof(preview)) != ReadOk) {
    SetFailureReasonWithNumber("the preview record is not %u stored bytes", sizeof(preview));
    return false;
  }
  g_package.previewMode = true;
  g_package.previewPage = preview.previewPage;
  walk.previewLanguage = preview.languageIndex;
  walk.complete = true;
  return true;
}

// The data stream is the last chunk. Its L0 bytes may be followed by more (the padding and the
// certificate table of a signed file), which are no package data: every read of file data is
// bounded by L0. A continuation run's copy ends right after L0.
bool ReadDataStreamOrigin(Walk& walk, const ChunkHeader& header) {
  uint32_t origin = FilePosition(walk.file);
  uint32_t length;
  if ((header.kind & ChunkKind::Compressed) || ReadExact(walk.file, &length, sizeof(length)) != ReadOk) {
    SetFailureReasonWithNumber("the data stream's header at offset %u is cut short or marked compressed",
                               origin - (uint32_t)sizeof(ChunkHeader));
    return false;
  }
  g_package.dataStreamOrigin = origin;
  g_package.dataStreamLength = length;
  g_stream.data.volumeNumber = 0;
  g_stream.data.volumeLength = length;
  g_stream.data.unread = length;
  g_stream.data.earlierTotal = 0;

  uint64_t fileSize = FileSize(walk.file);
  uint64_t dataEnd = (uint64_t)origin + sizeof(length);
  uint64_t expected = walk.continuation ? dataEnd : dataEnd + length;
  if (walk.continuation)
    walk.complete = walk.complete || fileSize == dataEnd;
  else
    walk.complete = walk.complete || fileSize >= expected;
  if (!walk.complete) {
    FormatArg a[3] = {UnsignedArg((uint32_t)(expected - dataEnd)), UnsignedArg((uint32_t)dataEnd),
                      UnsignedArg((uint32_t)(fileSize > dataEnd ? fileSize - dataEnd : 0))};
    SetFailureReason(walk.continuation
                         ? "the continuation copy must end with the data stream's length field: %u bytes "
                           "expected after offset %u, %u found"
                         : "the data stream is shorter than it must be: %u bytes expected after offset %u, "
                           "%u found",
                     a, 3);
  }
  return true;
}

// The reason a record check or ReadChunk gave, with the chunk in front.
bool RefuseChunk(const ChunkHeader& header, uint32_t offset) {
  FormatArg a[3] = {UnsignedArg(header.id), UnsignedArg(offset), TextArg(FailureReason())};
  SetFailureReason(FailureReason()[0] ? "chunk %u at offset %u: %s" : "chunk %u at offset %u is damaged", a, 3);
  return false;
}

bool HandleChunk(Walk& walk, const ChunkHeader& header) {
  switch (header.id) {
    case ChunkLayout: return LoadLayout(walk, header);
    case ChunkPageImages: return walk.continuation || LoadPageImages(walk, header);
    case ChunkBackground: return walk.continuation || LoadBackground(walk, header);
    case ChunkTitle: return LoadTitle(walk, header);
    case ChunkFileList: return LoadFileList(walk, header);
    case ChunkPreview: return ReadPreview(walk, header);
    case ChunkWindowSettings: return LoadWindowSettings(walk, header);
    case ChunkSettings: return OpenLanguageSet(walk, header);
    case ChunkUninstallerImage: return LoadUninstallerImage(walk, header);
    case ChunkResolutions: return walk.continuation || ChooseBackground(walk, header);
    case ChunkUninstallBlock: return LoadUninstallBlock(walk, header);
    default: return true;  // a chunk this program does not know
  }
}

// True when the chain was read up to and including the data stream.
bool WalkChunks(Walk& walk) {
  uint32_t start = FindPackageStart(walk.file);
  if (start == 0 || !SeekTo(walk.file, start)) return false;
  while (true) {
    uint32_t offset = FilePosition(walk.file);
    ChunkHeader header;
    if (ReadExact(walk.file, &header, sizeof(header)) != ReadOk) {
      SetFailureReasonWithNumber("the chunk chain ends at offset %u without the data stream", offset);
      return false;
    }
    if (header.id == ChunkDataStream) return ReadDataStreamOrigin(walk, header);
    if (header.size == 0) continue;
    uint64_t next = (uint64_t)FilePosition(walk.file) + header.size;
    if (next > 0xFFFFFFFFu) {
      SetFailureReasonWithNumber("its size of %u bytes runs past 4 GiB", header.size);
      return RefuseChunk(header, offset);
    }
    ClearFailureReason();
    if (!HandleChunk(walk, header)) return RefuseChunk(header, offset);
    if (!SeekTo(walk.file, (uint32_t)next)) {
      SetFailureReasonWithNumber("its %u bytes run past the end of the file", header.size);
      return RefuseChunk(header, offset);
    }
  }
}

}  // namespace

bool LoadPackage() {
  FreePackage();
  CopyText(g_run.packagePath, PathCapacity, g_run.sourcePath);
  g_run.installDirectory[0] = '\0';  // the first language set starts from an empty directory
  ClearFailureReason();
  FileHandle file = OpenForReading(g_run.packagePath);
  if (file == INVALID_FILE) {
    FormatArg path = TextArg(g_run.packagePath);
    SetFailureReason("the package file %s cannot be opened", &path, 1);
    return false;
  }

  // Only the wizard paints the background: a quiet or passive run checks it and lets it go.
  Walk walk = {file, g_run.continuationLanguage != 0, -1, !NobodyAnswers(), false, 0, false};
  bool read = WalkChunks(walk);
  CloseFile(file);
  // A package without a language set has no texts and no settings: it cannot be run.
  if (read && g_package.languageCount == 0)
    SetFailureReasonWithNumber("no settings chunk (%u), so no language set with texts and settings", ChunkSettings);
  if (!read || g_package.languageCount == 0) {
    FreePackage();
    return false;
  }
  SelectLanguage(walk.previewLanguage);
  if (!walk.complete) {
    // A preview package is always complete, so the truncated-download message needs no test of it.
    const char* message = GetText(Text::IncompletePackage);
    if (message[0]) ShowMessage(message, MessageInformation);
    FreePackage();
    return false;
  }
  g_package.loaded = true;
  return true;
}
