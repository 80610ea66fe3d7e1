// A package in memory for the engine tests: file entries, texts and a data stream written to a
// real setup file (and volume files) in a scratch folder, with the run-wide state the engine reads
// pointed at them. Questions go to a scripted answerer that records them.
#pragma once
#include <windows.h>
#include <bzlib.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/checksum.h"
#include "common/seams.h"
#include "engine/engine_state.h"
#include "engine/file_loop.h"
#include "engine/pending_temps.h"
#include "engine/run_driver.h"
#include "package/store.h"
#include "package/stream.h"
#include "package/messages.h"
#include "package/texts.h"
#include "package/volumes.h"
#include "state/run_state.h"
#include "state/wizard_hooks.h"
#include "tests/win/scratch_folder.h"
#include "state/wizard_state.h"

// Entries are written as short brace lists that name only the fields a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace enginetest {

typedef std::vector<uint8_t> Bytes;

inline Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Distinct, poorly compressible bytes.
inline Bytes NoiseBytes(size_t count, uint32_t seed) {
  Bytes out(count);
  for (size_t i = 0; i < count; i++) {
    seed = seed * 1103515245u + 12345u;
    out[i] = (uint8_t)(seed >> 16);
  }
  return out;
}

// A stored item: method byte and the compressed stream.
inline Bytes PackItem(const Bytes& data, uint8_t method) {
  Bytes out(1, method);
  if (method == MethodBzip2) {
    unsigned int size = (unsigned int)(data.size() + data.size() / 100 + 1024);
    out.resize(1 + size);
    EXPECT_EQ(BZ2_bzBuffToBuffCompress((char*)out.data() + 1, &size, (char*)data.data(), (unsigned int)data.size(), 9,
                                       0, 0),
              BZ_OK);
    out.resize(1 + size);
  } else {
    uLongf size = compressBound((uLong)data.size());
    out.resize(1 + size);
    EXPECT_EQ(compress2(out.data() + 1, &size, data.data(), (uLong)data.size(), 6), Z_OK);
    out.resize(1 + size);
  }
  return out;
}

inline std::string ReadFileText(const std::string& path) {
  std::string text;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  char buffer[65536];
  DWORD got;
  while (ReadFile(h, buffer, sizeof buffer, &got, NULL) && got) text.append(buffer, got);
  CloseHandle(h);
  return text;
}

inline void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  DWORD put = 0;
  if (!bytes.empty()) WriteFile(h, bytes.data(), (DWORD)bytes.size(), &put, NULL);
  CloseHandle(h);
  ASSERT_EQ(put, bytes.size()) << path;
}

inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Names in a folder that match a pattern ("*.$$*").
inline std::vector<std::string> FilesMatching(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileA(h, &found));
  FindClose(h);
  return names;
}

// One entry of the test package.
struct EntryFields {
  std::string name;  // string 0
  Bytes data;
  uint32_t flags = FileFlags::OsNt6;
  uint32_t kind = DestInstallDirTree;
  uint32_t options = 0;
  uint16_t status = 0;
  uint8_t method = MethodZlib;
  int32_t sizeAdjust = 0;    // a package that lies about the size
  uint32_t checksumXor = 0;  // ... or the checksum
  VersionBlock version = {};
  std::string customFolder;  // string 9
  std::string runArguments;  // string 8: a program action's arguments
  uint32_t pendingTemp = 0;  // the file list's field, which a run must neither read nor write
};

struct Question {
  std::string text;
  unsigned type;
};

// The package and the run state of one test. Everything is restored afterwards.
class EnginePackage {
 public:
  explicit EnginePackage(const char* name) : folder_(name) {
    savedRun_ = g_run;
    savedPackage_ = g_package;
    savedLanguage_ = g_language;
    savedEngine_ = g_engine;
    savedWizard_ = g_wizard;
    savedStream_ = g_stream;
    savedSeams_ = g_seams;
    savedHooks_ = g_wizardHooks;
    current_ = this;

    ResetRunState();
    g_run.sourcePath = source_;
    g_run.packagePath = packagePath_;
    g_run.installDirectory = install_;
    g_run.destination = destination_;
    g_run.scratchPath = scratch_;
    g_run.errorFileName = errorFile_;
    g_run.uninstallerPath = uninstaller_;
    g_run.uninstallerFolder = uninstallerFolder_;
    g_run.osKind = OsKindNt6;
    g_run.isNt = true;
    ResetPackageStore();
    ResetEngineState();
    g_engine.directoryAccepted = true;
    ResetWizardState();
    ResetStreamState();
    ResetWizardHooks();
    g_seams.messageBox = &EnginePackage::Answer;

    settings_ = SettingsRecord{};
    const uint8_t sequence[] = {3, 4, 5, 6, 10, PageSequenceEnd};
    memcpy(settings_.pageSequence, sequence, sizeof sequence);
    set_.settings = &settings_;
    set_.defaultDirectory = defaultDirectory_;
    texts_[SectionMessages] = {"Test Install Program"};
    SetText(SectionMessages, 6, "create the folder?");
    SetText(SectionMessages, 13, "really cancel?");
    SetText(SectionMessages, 28, "Please insert disk number %d.");
    SetText(SectionMessages, 29, "newer: %s");
    SetText(SectionMessages, 30, "other language: %s");
    SetText(SectionMessages, 32, "data error: %s");
    SetInstallDirectory(Path("app") + "\\");
    lstrcpynA(source_, Path("setup.exe").c_str(), PathCapacity);
  }

  ~EnginePackage() {
    RemovePendingTemps();
    CloseDataStream();
    CloseFile(g_engine.output);
    g_run = savedRun_;
    g_package = savedPackage_;
    g_language = savedLanguage_;
    g_engine = savedEngine_;
    g_wizard = savedWizard_;
    g_stream = savedStream_;
    g_seams = savedSeams_;
    g_wizardHooks = savedHooks_;
    current_ = nullptr;
  }

  std::string Path(const std::string& name) const { return folder_.Path(name); }
  std::string Folder() const { return folder_.Path(""); }

  void SetText(int section, int index, const std::string& text) {
    auto& texts = texts_[section];
    if ((int)texts.size() <= index) texts.resize(index + 1);
    texts[index] = text;
  }
  void SetInstallDirectory(const std::string& path) { lstrcpynA(install_, path.c_str(), PathCapacity); }
  void SetSettingsFlags(uint16_t flags) { settings_.settingsFlags = flags; }

  // Writes the setup file (and volume files) and makes the package current. volumeEnds: the
  // logical offsets at which volumes 0, 1, ... end (the last volume takes the rest).
  void Build(const std::vector<EntryFields>& entries, const std::vector<uint32_t>& volumeEnds = {}) {
    Bytes stream, list;
    offsets_.clear();
    Append32(list, (uint32_t)entries.size());
    for (const EntryFields& fields : entries) {
      Bytes item = PackItem(fields.data, fields.method);
      offsets_.push_back((uint32_t)stream.size());
      FileEntry fixed = {};
      fixed.status = fields.status;
      fixed.flags = fields.flags;
      fixed.options = fields.options;
      fixed.destinationKind = fields.kind;
      fixed.checksum = RollingChecksum(0, fields.data.data(), fields.data.size()) ^ fields.checksumXor;
      fixed.size = (uint32_t)((int64_t)fields.data.size() + fields.sizeAdjust);
      fixed.dataOffset = (uint32_t)stream.size();
      fixed.storedLength = (uint32_t)item.size();
      fixed.pendingTemp = fields.pendingTemp;
      stream.insert(stream.end(), item.begin(), item.end());
      Bytes record(sizeof fixed);
      if (fields.flags & (FileFlags::CheckVersion | FileFlags::CheckLanguage))
        record.insert(record.end(), (const uint8_t*)&fields.version, (const uint8_t*)&fields.version + sizeof fields.version);
      if (fields.flags & FileFlags::HasFileTimes) record.resize(record.size() + sizeof(FileTimesBlock));
      std::string strings[FileEntryStringCount];
      strings[StringName] = fields.name;
      strings[StringCustomFolder] = fields.customFolder;
      strings[StringRunArguments] = fields.runArguments;
      for (const std::string& s : strings) record.insert(record.end(), s.c_str(), s.c_str() + s.size() + 1);
      fixed.recordSize = (uint32_t)record.size();
      memcpy(record.data(), &fixed, sizeof fixed);
      list.insert(list.end(), record.begin(), record.end());
    }
    fileList_ = list;
    stream_ = stream;
    WriteStream(volumeEnds);
    UpdateTexts();
    set_.fileList = fileList_.data();
    set_.fileListSize = (uint32_t)fileList_.size();
    g_package.languages[0] = set_;
    g_package.languageCount = 1;
    g_language.index = 0;
    g_language.set = &g_package.languages[0];
    g_language.fileCount = (uint32_t)entries.size();
    g_language.firstFileEntry = (FileEntry*)(g_package.languages[0].fileList + 4);
    g_package.dataStreamOrigin = StreamOrigin;
    g_package.loaded = true;
  }

  // The logical offset where entry i's data starts.
  uint32_t DataOffset(int i) const { return offsets_[i]; }
  uint32_t StreamSize() const { return (uint32_t)stream_.size(); }
  std::string VolumePath(int k) const {
    char suffix[8];
    wsprintfA(suffix, ".D%02d", k);
    return Path("setup") + suffix;
  }

  FileEntry* Entry(int i) {
    FileEntry* entry = g_language.firstFileEntry;
    while (i-- > 0) entry = NextFileEntry(entry);
    return entry;
  }

  // Answers, in order, for the next questions; when none is left the default button answers.
  std::deque<int> answers;
  std::vector<Question> questions;
  // Called with each question before it is answered.
  std::function<void(const std::string&)> onQuestion;

  // The whole file loop, as the driver runs it; gives the number of calls that returned 1.
  int RunLoop() {
    int handled = 0;
    while (InstallNextEntry() == 1) handled++;
    return handled;
  }

 private:
  static constexpr uint32_t StreamOrigin = 1024;

  static void Append32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; i++) out.push_back((uint8_t)(value >> (8 * i)));
  }

  void WriteStream(const std::vector<uint32_t>& volumeEnds) {
    std::vector<uint32_t> ends = volumeEnds;
    ends.push_back((uint32_t)stream_.size());
    uint32_t start = 0;
    for (size_t v = 0; v < ends.size(); v++) {
      Bytes file = v == 0 ? Bytes(StreamOrigin, 0) : Bytes();
      Append32(file, ends[v] - start);
      file.insert(file.end(), stream_.begin() + start, stream_.begin() + ends[v]);
      WriteFileBytes(v == 0 ? Path("setup.exe") : VolumePath((int)v), file);
      if (v == 0) g_package.dataStreamLength = ends[v] - start;
      start = ends[v];
    }
  }

  void UpdateTexts() {
    for (int s = 0; s < TextSectionCount; s++) {
      sections_[s].clear();
      if (texts_[s].empty()) {
        set_.sections[s] = nullptr;
        continue;
      }
      sections_[s].push_back((uint8_t)texts_[s].size());
      sections_[s].push_back((uint8_t)(texts_[s].size() >> 8));
      for (const std::string& t : texts_[s]) sections_[s].insert(sections_[s].end(), t.c_str(), t.c_str() + t.size() + 1);
      set_.sections[s] = sections_[s].data();
    }
  }

  static int Answer(void*, const char* text, const char*, unsigned type) {
    EnginePackage* self = current_;
    self->questions.push_back(Question{text, type});
    if (self->onQuestion) self->onQuestion(text);
    if (self->answers.empty()) return DefaultButtonOf(type);
    int answer = self->answers.front();
    self->answers.pop_front();
    return answer;
  }

  static inline EnginePackage* current_ = nullptr;

  ScratchFolder folder_;
  RunState savedRun_;
  PackageStore savedPackage_;
  CurrentLanguage savedLanguage_;
  EngineState savedEngine_;
  WizardState savedWizard_;
  StreamState savedStream_;
  Seams savedSeams_;
  WizardHooks savedHooks_;
  char source_[PathCapacity] = {}, packagePath_[PathCapacity] = {}, install_[PathCapacity] = {},
       scratch_[PathCapacity] = {}, errorFile_[PathCapacity] = {}, uninstaller_[PathCapacity] = {},
       uninstallerFolder_[PathCapacity] = {}, defaultDirectory_[PathCapacity] = {};
  char destination_[DestinationCapacity] = {};
  SettingsRecord settings_;
  LanguageSet set_ = {};
  std::vector<std::string> texts_[TextSectionCount];
  Bytes sections_[TextSectionCount];
  Bytes fileList_, stream_;
  std::vector<uint32_t> offsets_;
};

// The helper program that holds a file open (tests/e2e/programs/hold_file.exe), beside this
// test program's build tree.
class FileHolder {
 public:
  FileHolder(const std::string& path, const char* share) : path_(path) {
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, MAX_PATH);
    std::string program = self;
    program = program.substr(0, program.find_last_of('\\')) + "\\..\\e2e\\programs\\hold_file.exe";
    std::string command = "\"" + program + "\" \"" + path + "\" " + share;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    DeleteFileA((path + ".release").c_str());
    DeleteFileA((path + ".held").c_str());
    started_ = CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process_) != 0;
    // A bound against a holder that never starts, not a measured wait.
    for (int i = 0; started_ && i < 600 && !Exists(path + ".held"); i++)
      if (WaitForSingleObject(process_.hProcess, 50) == WAIT_OBJECT_0) break;  // it could not open the file
  }
  bool Holding() const { return started_ && Exists(path_ + ".held"); }
  void Release() {
    if (!started_) return;
    WriteFileBytes(path_ + ".release", {});
    WaitForSingleObject(process_.hProcess, 30000);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    DeleteFileA((path_ + ".held").c_str());
    started_ = false;
  }
  ~FileHolder() { Release(); }

 private:
  std::string path_;
  bool started_ = false;
  PROCESS_INFORMATION process_ = {};
};

// The pending renames of the next restart (source, target pairs; target "" = delete).
inline std::vector<std::pair<std::string, std::string>> PendingRenames() {
  std::vector<std::pair<std::string, std::string>> pairs;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &key))
    return pairs;
  DWORD size = 0, type;
  if (RegQueryValueExA(key, "PendingFileRenameOperations", NULL, &type, NULL, &size) == ERROR_SUCCESS && size) {
    std::vector<char> data(size + 2, 0);
    RegQueryValueExA(key, "PendingFileRenameOperations", NULL, &type, (BYTE*)data.data(), &size);
    std::vector<std::string> texts;
    for (size_t at = 0; at < size && data[at];) {
      std::string t = data.data() + at;
      at += t.size() + 1;
      texts.push_back(t);
      if (at < size && !data[at] && texts.size() % 2 == 1) {  // an empty target: a deletion
        texts.push_back("");
        at++;
      }
    }
    for (size_t i = 0; i + 1 < texts.size(); i += 2) pairs.push_back({texts[i], texts[i + 1]});
  }
  RegCloseKey(key);
  return pairs;
}

// Takes the pending renames that mention text out of the list, so that no later restart acts on
// a test's files.
inline void ForgetPendingRenames(const std::string& text) {
  auto pairs = PendingRenames();
  std::string data;
  for (auto& p : pairs) {
    if (p.first.find(text) != std::string::npos || p.second.find(text) != std::string::npos) continue;
    data += p.first;
    data.push_back(0);
    data += p.second;
    data.push_back(0);
  }
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_ALL_ACCESS,
                    &key))
    return;
  if (data.empty()) {
    RegDeleteValueA(key, "PendingFileRenameOperations");
  } else {
    data.push_back(0);
    RegSetValueExA(key, "PendingFileRenameOperations", 0, REG_MULTI_SZ, (const BYTE*)data.data(), (DWORD)data.size());
  }
  RegCloseKey(key);
}

}  // namespace enginetest
