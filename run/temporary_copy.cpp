// The temporary copy: the program and its package records copied to the temporary folder, either
// started at once to take the run over from a removable disk (so that the user can change disks),
// or registered to run once at the next logon for the actions that wait for the restart. Either
// copy runs with /DEL and so schedules its own deletion.
#include "run/temporary_copy.h"

#include <string.h>
#include <windows.h>

#include "common/memory.h"
#include "common/pe_header.h"
#include "common/text.h"
#include "package/format.h"
#include "package/store.h"
#include "package/texts.h"
#include "shell/components.h"
#include "state/run_log.h"
#include "state/run_state.h"

// The copy moves through a buffer of this size: the records before the data stream can be large
// (images, the uninstaller), and nothing needs them whole.
static const uint32_t CopyBlockSize = 64 * 1024;

// A hand-over command line: the quoted copy, /S with the quoted source, /DEL, and the quiet-mode
// options, each value quoted. Every value is shorter than PathCapacity, so this always suffices.
static const size_t HandOverCommandCapacity = 4 * PathCapacity + 32;

FileHandle CreateTemporaryCopyFile(char* path, const char* nameFormat) {
  char folder[PathCapacity];
  DWORD length = GetTempPathA(sizeof folder, folder);
  path[0] = '\0';
  if (length == 0 || length >= sizeof folder) return INVALID_FILE;
  AddBackslash(folder, sizeof folder);
  for (int n = 1; n <= TemporaryCopyLimit; ++n) {
    char name[32];
    FormatWithNumber(name, sizeof name, nameFormat, n);
    // A cut name would be another file's.
    if (TextLength(folder) + TextLength(name) >= PathCapacity) return INVALID_FILE;
    CopyText(path, PathCapacity, folder);
    AppendText(path, PathCapacity, name);
    FileHandle existing = OpenForReading(path);
    if (existing != INVALID_FILE) {
      CloseFile(existing);
      continue;
    }
    FileHandle created = CreateNewFile(path);
    if (created != INVALID_FILE) return created;
  }
  path[0] = '\0';
  return INVALID_FILE;
}

// The chunk chain is walked by its headers alone; the data stream's header is the last one.
uint32_t HandOverCopyLength(FileHandle source) {
  uint32_t start = FindPackageStart(source);
  if (start == 0 || !SeekTo(source, start)) return 0;
  for (;;) {
    ChunkHeader header;
    if (ReadExact(source, &header, sizeof header) != ReadOk) return 0;
    uint64_t afterHeader = FilePosition(source);
    if (header.id == ChunkDataStream) {
      uint64_t end = afterHeader + sizeof(uint32_t);
      return end > 0xFFFFFFFFu ? 0 : (uint32_t)end;
    }
    uint64_t next = afterHeader + header.size;
    if (next > 0xFFFFFFFFu || !SeekTo(source, (uint32_t)next)) return 0;
  }
}

// A signed program file ends with its certificate table, far beyond where a copy ends. The
// copy's headers name none, so that the copy is a plain unsigned program rather than one whose
// signature points past its end. The headers lie in the first block.
static void ClearCertificateEntry(uint8_t* head, uint32_t count) {
  uint32_t entry = CertificateEntryOffset(head, count);
  if (entry) memset(head + entry, 0, 8);
}

// The first length bytes of source into target.
static bool CopyHead(FileHandle source, FileHandle target, uint32_t length) {
  if (!SeekTo(source, 0)) return false;
  uint8_t* buffer = (uint8_t*)AllocateMemory(CopyBlockSize);
  if (!buffer) return false;
  bool copied = true;
  for (bool first = true; copied && length > 0; first = false) {
    uint32_t count = length < CopyBlockSize ? length : CopyBlockSize;
    copied = ReadExact(source, buffer, count) == ReadOk;
    if (copied && first) ClearCertificateEntry(buffer, count);
    copied = copied && WriteExact(target, buffer, count) == WriteOk;
    length -= count;
  }
  ReleaseMemory(buffer);
  return copied;
}

// Makes the copy named by the scratch path. The continuation copy ends right after L0, as the
// package already loaded says; a hand-over copy finds the place by walking the source's chunks.
static bool MakeCopy(bool continuation) {
  FileHandle target = CreateTemporaryCopyFile(g_run.scratchPath, TemporaryCopyNameFormat);
  if (target == INVALID_FILE) return false;
  FileHandle source = OpenForReading(g_run.sourcePath);
  if (source == INVALID_FILE) {
    CloseFile(target);
    return false;
  }
  uint64_t length = continuation ? (uint64_t)g_package.dataStreamOrigin + sizeof(uint32_t) : HandOverCopyLength(source);
  bool copied = length != 0 && length <= 0xFFFFFFFFu && CopyHead(source, target, (uint32_t)length);
  CloseFile(source);
  CloseFile(target);
  return copied;
}

// Appends piece; false (and the text is not to be used) when it does not fit whole.
static bool AppendPiece(char* text, size_t capacity, const char* piece) {
  if (TextLength(text) + TextLength(piece) >= capacity) return false;
  AppendText(text, capacity, piece);
  return true;
}

// Appends prefix and the value in double quotes, when the value is not empty.
static bool AppendQuotedOption(char* text, size_t capacity, const char* prefix, const char* value) {
  if (!value || !value[0]) return true;
  return AppendPiece(text, capacity, prefix) && AppendPiece(text, capacity, "\"") &&
         AppendPiece(text, capacity, value) && AppendPiece(text, capacity, "\"");
}

// The copy takes the package, and the data, from the program file on the media. Only an
// interactive run hands over, so the copy needs no quiet-mode options.
static bool BuildHandOverCommand(char* command, size_t capacity) {
  command[0] = '\0';
  return AppendQuotedOption(command, capacity, "", g_run.scratchPath) &&
         AppendQuotedOption(command, capacity, " /S", g_run.sourcePath) && AppendPiece(command, capacity, " /DEL");
}

static bool BuildContinuationCommand(char* command, size_t capacity) {
  char options[32];
  FormatWithNumber(options, sizeof options, " /B%d /DEL", g_language.index + 1);
  command[0] = '\0';
  return AppendQuotedOption(command, capacity, "", g_run.scratchPath) && AppendPiece(command, capacity, options) &&
         (g_run.launchSwitch || AppendPiece(command, capacity, " /N"));
}

// The first free name of TovikLaunch000 to TovikLaunch099 under RunOnce runs the command at
// the next logon. Without the key, or without a free name, nothing is registered.
static void RegisterToRunOnce(const char* command) {
  char name[RunOnceNameCapacity];
  RunOnceWrite written = AddRunOnceCommand(command, name);
  if (written == RunOnceNoKey) LogLineWithText("Cannot open RunOnce to register %s", command);
  if (written != RunOnceWritten) return;
  FormatArg args[2] = {TextArg(name), TextArg(command)};
  LogLine("Continuation after the restart: %s = %s", args, 2);
}

bool StartFromTemporaryCopy(int showCommand, bool continuation) {
  if (!MakeCopy(continuation)) {
    LogLineWithText("No temporary copy could be made of %s", g_run.sourcePath);
    return false;
  }
  if (continuation) {
    char command[DestinationCapacity];
    if (BuildContinuationCommand(command, sizeof command))
      RegisterToRunOnce(command);
    else
      LogLineWithText("The continuation command for %s is too long", g_run.scratchPath);
    return true;
  }
  char command[HandOverCommandCapacity];
  if (!BuildHandOverCommand(command, sizeof command)) return false;
  // The copy's outcome never reaches this run's exit code, which is 0 whatever the copy does.
  LogLineWithText("Handed over to %s: the copy goes on with the run", command);
  WinExec(command, (UINT)showCommand);  // a failure is not noticed: this run ends anyway
  return true;
}
