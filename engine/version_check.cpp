// The version and language rules: an existing file that is newer, or of another language, stays
// unless the user agrees to overwrite it. The version library is loaded at run time from the
// system folder, never by a static import that a planted copy beside the program could satisfy.
#include <windows.h>

#include "common/memory.h"
#include "common/text.h"
#include "engine/placement.h"
#include "engine/version_library.h"
#include "package/messages.h"
#include "package/text_slots.h"
#include "package/texts.h"
#include "state/run_state.h"

typedef DWORD(WINAPI* GetSizeFunction)(LPCSTR, LPDWORD);
typedef BOOL(WINAPI* GetInfoFunction)(LPCSTR, DWORD, DWORD, LPVOID);
typedef BOOL(WINAPI* QueryFunction)(LPCVOID, LPCSTR, LPVOID*, PUINT);

struct VersionLibrary {
  GetSizeFunction getSize;
  GetInfoFunction getInfo;
  QueryFunction query;
};

// False when the library or one of its entry points is missing.
static bool LoadVersionLibrary(VersionLibrary* library) {
  HMODULE module = (HMODULE)VersionModule();
  if (!module) return false;
  library->getSize = (GetSizeFunction)(void*)GetProcAddress(module, "GetFileVersionInfoSizeA");
  library->getInfo = (GetInfoFunction)(void*)GetProcAddress(module, "GetFileVersionInfoA");
  library->query = (QueryFunction)(void*)GetProcAddress(module, "VerQueryValueA");
  return library->getSize && library->getInfo && library->query;
}

// The entry's version block; null when the record is too short to hold it.
static const VersionBlock* VersionBlockOf(const FileEntry* entry) {
  if (entry->recordSize < VersionBlockOffset + sizeof(VersionBlock)) return nullptr;
  return (const VersionBlock*)((const uint8_t*)entry + VersionBlockOffset);
}

// Asks whether to overwrite; true only on Yes.
static bool AgreesToOverwrite(char* message, const char* question) {
  FormatWithText(message, 2048, question, g_run.destination);
  return ShowMessage(message, MessageYesNoDefaultNo) == AnswerYes;
}

static bool IsNewer(const VS_FIXEDFILEINFO* existing, const VersionBlock* version) {
  return existing->dwFileVersionMS > version->versionMS ||
         (existing->dwFileVersionMS == version->versionMS && existing->dwFileVersionLS > version->versionLS);
}

// The rules on the version information already read into info.
static bool MayOverwrite(const FileEntry* entry, const VersionBlock* version, const VersionLibrary& library,
                         void* info, char* message) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if ((entry->flags & FileFlags::CheckVersion) && library.query(info, "\\", (void**)&fixed, &length) &&
      fixed && length >= sizeof *fixed && IsNewer(fixed, version)) {
    const char* question = GetText(Text::NewerVersionQuestion);
    if (!question[0] || !AgreesToOverwrite(message, question)) return false;
  }
  WORD* translation = nullptr;
  if ((entry->flags & FileFlags::CheckLanguage) &&
      library.query(info, "\\VarFileInfo\\Translation", (void**)&translation, &length) && translation &&
      length >= sizeof(WORD) && translation[0] != version->language) {
    // Asked even when the package has no text for it: a file of another language is not
    // replaced without a word.
    if (!AgreesToOverwrite(message, GetText(Text::OtherLanguageQuestion))) return false;
  }
  return true;
}

bool CheckExistingVersion(const FileEntry* entry) {
  const VersionBlock* version = VersionBlockOf(entry);
  VersionLibrary library;
  if (!version || !LoadVersionLibrary(&library)) return true;
  char* message = (char*)AllocateMemory(2048);
  if (!message) return true;
  bool mayOverwrite = true;
  DWORD handle = 0;
  DWORD size = library.getSize(g_run.destination, &handle);
  void* info = size ? AllocateMemory(size) : nullptr;
  if (info && library.getInfo(g_run.destination, 0, size, info))
    mayOverwrite = MayOverwrite(entry, version, library, info, message);
  FreeMemory(info);
  FreeMemory(message);
  return mayOverwrite;
}
