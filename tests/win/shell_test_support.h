// What the shell and uninstall-record tests share: a file list and settings record made in
// memory, the run-wide buffers, registry and file helpers, and the fixture programs' folder.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "package/format.h"
#include "package/store.h"
#include "package/texts.h"
#include "state/run_state.h"
#include "state/wizard_state.h"

// One FileEntry with its strings (index = FileEntryString).
struct EntryFields {
  uint32_t flags = FileFlags::OsBits;
  uint32_t options = 0;
  uint32_t destinationKind = DestInstallDir;
  uint16_t status = 0;
  uint16_t iconIndex = 0;
  std::vector<std::string> strings;  // missing ones are empty
};

// An entry for every system, with more flags.
inline EntryFields Entry(const std::string& name, uint16_t status, uint32_t flags = 0, uint32_t kind = DestInstallDir) {
  EntryFields e;
  e.flags = FileFlags::OsBits | flags;
  e.status = status;
  e.destinationKind = kind;
  e.strings = {name};
  return e;
}

// The run-wide state a test sets up: a file list, a settings record with its texts, the path
// buffers. Installing it makes it the current language set; the destructor clears it again.
class TestRun {
 public:
  TestRun(const TestRun&) = delete;
  TestRun& operator=(const TestRun&) = delete;
  TestRun() : savedRun_(g_run), savedEngine_(g_engine), savedWizard_(g_wizard) {
    memset(&record_, 0, sizeof record_);
    memset(&set_, 0, sizeof set_);
    set_.settings = &record_;
    ResetRunState();
    g_run.sourcePath = source_;
    g_run.installDirectory = install_;
    g_run.destination = destination_;
    g_run.scratchPath = scratch_;
    g_run.errorFileName = error_;
    g_run.uninstallerPath = uninstaller_;
    g_run.uninstallerFolder = uninstallerFolder_;
    g_run.osKind = OsKindNt6;
    g_run.isNt = true;
    g_run.isNt6OrLater = true;
    ResetEngineState();
    ResetWizardState();
    g_package.previewMode = false;
    Install();
  }
  // The run-wide state goes back as it was: later tests must not write into this run's buffers.
  ~TestRun() {
    ResetCurrentLanguage();
    g_package.previewMode = false;
    g_run = savedRun_;
    g_engine = savedEngine_;
    g_wizard = savedWizard_;
  }

  void Add(const EntryFields& fields) {
    FileEntry entry = {};
    std::vector<uint8_t> strings;
    for (int i = 0; i < FileEntryStringCount; i++) {
      std::string text = i < (int)fields.strings.size() ? fields.strings[i] : "";
      strings.insert(strings.end(), text.begin(), text.end());
      strings.push_back(0);
    }
    entry.recordSize = (uint32_t)(sizeof entry + strings.size());
    entry.status = fields.status;
    entry.iconIndex = fields.iconIndex;
    entry.flags = fields.flags;
    entry.options = fields.options;
    entry.destinationKind = fields.destinationKind;
    offsets_.push_back(list_.size());
    const uint8_t* raw = (const uint8_t*)&entry;
    list_.insert(list_.end(), raw, raw + sizeof entry);
    list_.insert(list_.end(), strings.begin(), strings.end());
    Install();
  }
  void ClearEntries() {
    list_.clear();
    offsets_.clear();
    Install();
  }
  FileEntry* At(size_t index) { return (FileEntry*)&list_[offsets_[index]]; }

  void SetFlags(uint16_t flags) { record_.settingsFlags = flags; }
  void SetRegistryRoot(uint32_t root) { record_.dirRegRoot = root; }
  void SetText(int field, const std::string& text) {
    texts_[field] = text;
    set_.texts[field] = texts_[field].c_str();
  }
  void SetUninstallBlock(const std::vector<uint8_t>& block) {
    block_ = block;
    set_.uninstallBlock = block_.empty() ? nullptr : block_.data();
    set_.uninstallBlockSize = (uint32_t)block_.size();
  }
  void SetInstallDirectory(const std::string& dir) { lstrcpynA(install_, dir.c_str(), PathCapacity); }
  void SetUninstaller(const std::string& path) {
    lstrcpynA(uninstaller_, path.c_str(), PathCapacity);
    lstrcpynA(uninstallerFolder_, path.substr(0, path.rfind('\\') + 1).c_str(), PathCapacity);
  }

 private:
  void Install() {
    g_language.index = 0;
    g_language.set = &set_;
    g_language.fileCount = (uint32_t)offsets_.size();
    g_language.firstFileEntry = offsets_.empty() ? nullptr : (FileEntry*)list_.data();
  }
  RunState savedRun_;
  EngineState savedEngine_;
  WizardState savedWizard_;
  SettingsRecord record_;
  LanguageSet set_;
  std::string texts_[8];
  std::vector<uint8_t> block_;
  std::vector<uint8_t> list_;
  std::vector<size_t> offsets_;
  char source_[PathCapacity] = "";
  char install_[PathCapacity] = "";
  char destination_[DestinationCapacity] = "";
  char scratch_[PathCapacity] = "";
  char error_[PathCapacity] = "";
  char uninstaller_[PathCapacity] = "";
  char uninstallerFolder_[PathCapacity] = "";
};

// ---------------------------------------------------------------------------------------------
// Bytes

inline void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back((uint8_t)v);
  out.push_back((uint8_t)(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, (uint16_t)v);
  PutU16(out, (uint16_t)(v >> 16));
}
inline void PutCounted(std::vector<uint8_t>& out, const std::string& text) {
  PutU16(out, (uint16_t)text.size());
  out.insert(out.end(), text.begin(), text.end());
}
inline std::vector<uint8_t> Chunk(uint16_t id, uint16_t kind, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out;
  PutU16(out, id);
  PutU16(out, kind);
  PutU32(out, (uint32_t)payload.size());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}
inline void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) {
  out.insert(out.end(), more.begin(), more.end());
}

inline std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  DWORD size = GetFileSize(file, NULL), done = 0;
  bytes.resize(size);
  if (size) ReadFile(file, bytes.data(), size, &done, NULL);
  bytes.resize(done);
  CloseHandle(file);
  return bytes;
}
inline bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  WriteFile(file, bytes.data(), (DWORD)bytes.size(), &done, NULL);
  CloseHandle(file);
  return done == bytes.size();
}
inline bool WriteTextFile(const std::string& path, const std::string& text) {
  return WriteWholeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}
inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Polls for a file for at most about ten seconds (for programs the test does not wait for).
inline bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 500; i++) {
    if (Exists(path)) return true;
    Sleep(20);
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Registry

// The text of a value, or "<missing>".
inline std::string RegistryText(HKEY root, const std::string& key, const std::string& value) {
  HKEY k;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return "<missing>";
  char data[2048] = "";
  DWORD size = sizeof data - 1, type = 0;
  LONG error = RegQueryValueExA(k, value.empty() ? NULL : value.c_str(), NULL, &type, (BYTE*)data, &size);
  RegCloseKey(k);
  if (error != ERROR_SUCCESS) return "<missing>";
  data[size] = 0;
  return data;
}
inline void SetRegistryText(HKEY root, const std::string& key, const std::string& value, const std::string& text) {
  HKEY k;
  if (RegCreateKeyExA(root, key.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &k, NULL) != ERROR_SUCCESS) return;
  RegSetValueExA(k, value.empty() ? NULL : value.c_str(), 0, REG_SZ, (const BYTE*)text.c_str(), (DWORD)text.size() + 1);
  RegCloseKey(k);
}
inline void DeleteRegistryValue(HKEY root, const std::string& key, const std::string& value) {
  HKEY k;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
  RegDeleteValueA(k, value.c_str());
  RegCloseKey(k);
}
inline void DeleteRegistryTree(HKEY root, const std::string& key) {
  RegDeleteTreeA(root, key.c_str());
  RegDeleteKeyA(root, key.c_str());
}

// Documents of the extension open with the probe (a fixture program, below), which writes report.
inline void RegisterDocumentType(const std::string& extension, const std::string& probe, const std::string& report) {
  const std::string classes = "Software\\Classes\\";
  SetRegistryText(HKEY_LOCAL_MACHINE, classes + extension, "", "TovikTests.Document");
  SetRegistryText(HKEY_LOCAL_MACHINE, classes + "TovikTests.Document\\shell\\open\\command", "",
                  "\"" + probe + "\" \"" + report + "\" 0 \"%1\" /switch");
}
inline void UnregisterDocumentType(const std::string& extension) {
  const std::string classes = "Software\\Classes\\";
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, classes + extension);
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, classes + "TovikTests.Document");
}

// ---------------------------------------------------------------------------------------------
// Fixtures built beside win_tests.exe

inline std::string FixturePath(const std::string& name) {
  char path[MAX_PATH];
  GetModuleFileNameA(NULL, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.rfind('\\') + 1) + name;
}
