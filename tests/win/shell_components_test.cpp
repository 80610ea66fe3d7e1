// Components registered for real: a self-registering test library (in process and through
// regsvr32), a type library made by widl, a registry file imported, and deferred registrations
// written to RunOnce.
#include <windows.h>

#include <gtest/gtest.h>

#include "engine/placement.h"
#include "shell/components.h"
#include "tests/win/scratch_folder.h"
#include "tests/win/shell_test_support.h"

namespace {

const char kServerKey[] = "Software\\TovikTests\\Server";
const char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// This has to be the id inside the type library fixture: the test looks for the registration under
// it, and ClearRegistry removes it by the same key.
const char kTypeLibraryKey[] = "TypeLib\\{5a0f3c21-7d44-4e0b-9c61-2b8d7e4f1a93}";

// The number is padded to three digits: 0 gives TovikLaunch000 and 41 gives TovikLaunch041.
std::string RunOnceName(int number) {
  char name[32];
  wsprintfA(name, "TovikLaunch%03d", number);
  return name;
}

std::string SystemProgram(const char* name) {
  char path[MAX_PATH];
  GetSystemDirectoryA(path, MAX_PATH);
  return std::string(path) + "\\" + name;
}

class ComponentTest : public testing::Test {
 protected:
  void SetUp() override {
    ClearRegistry();
    ResetRunOnceCounter();
    server_ = dir_.Path("server.dll");
    ASSERT_TRUE(CopyFileA(FixturePath("shell_server.dll").c_str(), server_.c_str(), FALSE));
  }
  void TearDown() override { ClearRegistry(); }
  // Nothing of these tests may be left for a later restart to run.
  static void ClearRegistry() {
    DeleteRegistryTree(HKEY_CURRENT_USER, "Software\\TovikTests");
    DeleteRegistryTree(HKEY_CLASSES_ROOT, kTypeLibraryKey);
    for (int i = 0; i < RunOnceNameLimit; i++) {
      DeleteRegistryValue(HKEY_LOCAL_MACHINE, kRunOnce, RunOnceName(i));
      DeleteRegistryValue(HKEY_CURRENT_USER, kRunOnce, RunOnceName(i));
    }
  }
  FileEntry* Component(const std::string& path, uint16_t status, uint32_t options = 0) {
    EntryFields fields = Entry(path.substr(path.rfind('\\') + 1), status, FileFlags::Component);
    fields.options = options;
    run_.Add(fields);
    lstrcpyA(g_run.destination, path.c_str());
    return run_.At(0);
  }
  std::string Registered() { return RegistryText(HKEY_CURRENT_USER, kServerKey, "Registered"); }

  ScratchFolder dir_{"components"};
  TestRun run_;
  std::string server_;
};

}  // namespace

TEST_F(ComponentTest, LibraryRegisteredInProcessAndThroughRegsvr32) {
  for (bool outOfProcess : {false, true}) {
    SCOPED_TRACE(outOfProcess ? "regsvr32" : "in process");
    g_run.isNt6OrLater = outOfProcess;
    DeleteRegistryTree(HKEY_CURRENT_USER, "Software\\TovikTests");
    FileEntry* entry = Component(server_, FileStatus::Installed);
    EXPECT_EQ(RegisterComponent(entry, nullptr), 1);
    EXPECT_EQ(lstrcmpiA(Registered().c_str(), server_.c_str()), 0) << Registered();
    RegisterServer(g_run.destination, 0);
    EXPECT_EQ(Registered(), "<missing>");
    run_.ClearEntries();
  }
}

TEST_F(ComponentTest, FaultingEntryPointInProcessIsPassedOver) {
  g_run.isNt6OrLater = false;
  std::string faulty = dir_.Path("faulty.dll");
  ASSERT_TRUE(CopyFileA(FixturePath("shell_faulty.dll").c_str(), faulty.c_str(), FALSE));
  for (int i = 0; i < 2; i++) EXPECT_EQ(RegisterComponent(Component(faulty, FileStatus::Installed), nullptr), 1);
  // The installer goes on: the next library registers as usual.
  run_.ClearEntries();
  EXPECT_EQ(RegisterComponent(Component(server_, FileStatus::Installed), nullptr), 1);
  EXPECT_NE(Registered(), "<missing>");
}

// The guard ends only a call whose exception the library leaves unhandled.
TEST_F(ComponentTest, LibraryThatHandlesItsOwnExceptionIsRegistered) {
  g_run.isNt6OrLater = false;
  std::string handled = dir_.Path("handled.dll");
  ASSERT_TRUE(CopyFileA(FixturePath("shell_handled.dll").c_str(), handled.c_str(), FALSE));
  EXPECT_EQ(RegisterComponent(Component(handled, FileStatus::Installed), nullptr), 1);
  EXPECT_EQ(lstrcmpiA(Registered().c_str(), handled.c_str()), 0) << Registered();
}

TEST_F(ComponentTest, UnchangedLibraryIsNotRegistered) {
  EXPECT_EQ(RegisterComponent(Component(server_, FileStatus::Unchanged), nullptr), 1);
  EXPECT_EQ(Registered(), "<missing>");
}

TEST_F(ComponentTest, TypeLibraryMadeByWidlIsRegistered) {
  std::string path = dir_.Path("types.tlb");
  ASSERT_TRUE(CopyFileA(FixturePath("shell_typelib.tlb").c_str(), path.c_str(), FALSE));
  EXPECT_EQ(RegisterComponent(Component(path, FileStatus::Updated, FileOptions::TypeLibrary), nullptr), 1);
  // The fixture is made for the test program's architecture, and registered under its system kind.
  const char* kind = sizeof(void*) == 8 ? "win64" : "win32";
  std::string registered = RegistryText(HKEY_CLASSES_ROOT, std::string(kTypeLibraryKey) + "\\1.0\\0\\" + kind, "");
  ASSERT_GT(registered.size(), 9u) << registered;
  EXPECT_EQ(lstrcmpiA(registered.substr(registered.size() - 9).c_str(), "types.tlb"), 0) << registered;
}

TEST_F(ComponentTest, RegistryFileIsImported) {
  std::string path = dir_.Path("settings.reg");
  ASSERT_TRUE(WriteTextFile(path, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\TovikTests\\Imported]\r\n"
                                  "\"Value\"=\"yes\"\r\n\r\n"));
  // regedit exits 0 even when it imports nothing: the registry tells.
  EXPECT_EQ(RegisterComponent(Component(path, FileStatus::Unchanged, FileOptions::RegistryFile), nullptr), 1);
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, "Software\\TovikTests\\Imported", "Value"), "yes");
}

TEST_F(ComponentTest, LibraryReplacedAtRestartIsUnregisteredNowAndRegisteredByRunOnce) {
  lstrcpyA(g_run.destination, server_.c_str());
  RegisterServer(g_run.destination, 1);  // the old library, in use
  ASSERT_NE(Registered(), "<missing>");
  std::string pending = dir_.Path("server.$$A");
  FileEntry* entry = Component(server_, FileStatus::ReplaceAtRestart);
  EXPECT_EQ(RegisterComponent(entry, pending.c_str()), 1);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kRunOnce, RunOnceName(0)),
            "\"" + SystemProgram("regsvr32.exe") + "\" /s \"" + server_ + "\"");
  EXPECT_EQ(Registered(), "<missing>");
  EXPECT_EQ(g_runOnceCounter, 1);
}

TEST_F(ComponentTest, TypeLibraryWaitingForTheRestartGetsARunOnceValue) {
  std::string path = dir_.Path("types.tlb");
  FileEntry* entry = Component(path, FileStatus::ReplaceAtRestart, FileOptions::TypeLibrary);
  std::string pending = dir_.Path("types.$$A");  // not there: the system cannot register it now
  EXPECT_EQ(RegisterComponent(entry, pending.c_str()), 1);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kRunOnce, RunOnceName(0)),
            "\"" + SystemProgram(TypeLibraryTool) + "\" -q \"" + path + "\"");
}

TEST_F(ComponentTest, RunOnceNamesSkipUsedOnesAndStopAtTheLimit) {
  struct Case {
    int counter;
    bool oldValue;  // TovikLaunch000 left by an earlier installation
    int expectedNumber;  // -1: nothing written
  } cases[] = {{0, false, 0}, {0, true, 1}, {41, false, 41}, {RunOnceNameLimit, false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "counter " << c.counter << " old value " << c.oldValue);
    ClearRegistry();
    if (c.oldValue) SetRegistryText(HKEY_LOCAL_MACHINE, kRunOnce, RunOnceName(0), "earlier");
    lstrcpyA(g_run.destination, server_.c_str());
    RegisterServer(g_run.destination, 1);
    g_runOnceCounter = c.counter;
    run_.ClearEntries();
    EXPECT_EQ(RegisterComponent(Component(server_, FileStatus::ReplaceAtRestart), nullptr), 1);
    for (int i = 0; i < RunOnceNameLimit; i++) {
      std::string value = RegistryText(HKEY_LOCAL_MACHINE, kRunOnce, RunOnceName(i));
      if (i == c.expectedNumber)
        EXPECT_NE(value.find("regsvr32.exe\" /s"), std::string::npos) << i;
      else if (c.oldValue && i == 0)
        EXPECT_EQ(value, "earlier");
      else
        EXPECT_EQ(value, "<missing>") << i;
    }
    // Dropped silently: the old library stays registered when nothing was deferred.
    EXPECT_EQ(Registered() == "<missing>", c.expectedNumber >= 0);
  }
}
