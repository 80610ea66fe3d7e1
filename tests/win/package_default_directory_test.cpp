// The default install directory of a language set with real registry values, a real INI file and
// real folders under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "package/default_directory.h"
#include "state/run_state.h"
#include "tests/win/scratch_folder.h"

namespace {

const char* const kKey = "Software\\TovikPackageTest";

class DefaultDirectoryTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_run;
    g_run.installDirectory = install_;
    g_run.scratchPath = scratch_;
    g_run.sourcePath = source_;
    g_run.isNt = true;
    GetCurrentDirectoryA(MAX_PATH, cwd_);
    settings_ = SettingsRecord{};
    settings_.dirRegRoot = RootCurrentUser;
    set_ = LanguageSet{};
    set_.settings = &settings_;
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKey);
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
  }
  void TearDown() override {
    SetCurrentDirectoryA(cwd_);  // the folder test moves the current directory
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKey);
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    g_run = saved_;
  }
  static void SetValue(HKEY root, const char* name, const std::string& value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(root, kKey, 0, NULL, 0, KEY_WRITE, NULL, &key, NULL), ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
    RegCloseKey(key);
  }
  // The directory that the set resolves to, starting from an install directory of start.
  std::string Resolve(const char* start = "") {
    lstrcpynA(install_, start, sizeof install_);
    ResolveDefaultDirectory(set_);
    return install_;
  }
  void Texts(const char* defaultDirectory, const char* regKey, const char* regValue) {
    set_.texts[TextDefaultDirectory] = defaultDirectory;
    set_.texts[TextDirRegKey] = regKey;
    set_.texts[TextDirRegValue] = regValue;
  }

  RunState saved_;
  char install_[PathCapacity], scratch_[PathCapacity], source_[PathCapacity] = "C:\\media\\setup.exe";
  char cwd_[MAX_PATH];
  SettingsRecord settings_;
  LanguageSet set_;
};

TEST_F(DefaultDirectoryTest, MacrosOfTheDefaultAreExpanded) {
  Texts("#Program Files#\\Vendor\\Product", nullptr, nullptr);
  EXPECT_EQ(Resolve(), "C:\\Program Files\\Vendor\\Product");
}

TEST_F(DefaultDirectoryTest, RememberedRegistryValues) {
  ScratchFolder dir("default_directory");
  CreateDirectoryA(dir.Path("Machine").c_str(), NULL);
  CreateDirectoryA(dir.Path("User").c_str(), NULL);
  CreateDirectoryA(dir.Path("Product").c_str(), NULL);

  settings_.dirRegRoot = RootMachineThenUser;
  Texts("C:\\Default", kKey, "InstallDir\\UserDir");
  EXPECT_EQ(Resolve(), "C:\\Default");  // nothing remembered yet
  SetValue(HKEY_CURRENT_USER, "UserDir", dir.Path("User"));
  EXPECT_EQ(Resolve(), dir.Path("User"));
  SetValue(HKEY_LOCAL_MACHINE, "InstallDir", dir.Path("Machine"));
  EXPECT_EQ(Resolve(), dir.Path("Machine"));  // the machine's value wins
  EXPECT_STREQ(set_.texts[TextDirRegValue], "InstallDir\\UserDir");  // the split is undone

  // One root, one value: quotes, a remembered file, a folder that is gone.
  settings_.dirRegRoot = RootCurrentUser;
  Texts("C:\\Default", kKey, "Remembered");
  struct Case {
    std::string remembered, expected;
  } cases[] = {
      {"\"" + dir.Path("Product") + "\"", dir.Path("Product")},
      {dir.Path("Product") + "\\run.exe", dir.Path("Product")},
      {dir.Path("Gone"), "C:\\Default"},
      {dir.Path("Gone") + "\\run.exe", "C:\\Default"},
      {"", "C:\\Default"},
  };
  for (const Case& c : cases) {
    SetValue(HKEY_CURRENT_USER, "Remembered", c.remembered);
    EXPECT_EQ(Resolve(), c.expected) << c.remembered;
  }
  // Any other root index means the current user.
  settings_.dirRegRoot = 9;
  SetValue(HKEY_CURRENT_USER, "Remembered", dir.Path("User"));
  EXPECT_EQ(Resolve(), dir.Path("User"));
}

TEST_F(DefaultDirectoryTest, ParentMarker) {
  ScratchFolder dir("default_parent");
  CreateDirectoryA(dir.Path("Product").c_str(), NULL);
  Texts("#PARENT#", kKey, "Remembered");
  EXPECT_EQ(Resolve(), "");                 // the first set, nothing remembered
  EXPECT_EQ(Resolve("D:\\Before"), "D:\\Before");  // the set before keeps its directory
  SetValue(HKEY_CURRENT_USER, "Remembered", dir.Path("Product"));
  EXPECT_EQ(Resolve(), dir.Path(""));
}

TEST_F(DefaultDirectoryTest, RememberedIniKey) {
  ScratchFolder dir("default_ini");
  CreateDirectoryA(dir.Path("FromIni").c_str(), NULL);
  CreateDirectoryA(dir.Path("FromRegistry").c_str(), NULL);
  std::string ini = dir.Path("remember.ini");
  WritePrivateProfileStringA("Install", "Dir", dir.Path("FromIni").c_str(), ini.c_str());
  Texts("C:\\Default", kKey, "Remembered");
  set_.texts[TextDirIniFile] = ini.c_str();
  set_.texts[TextDirIniSection] = "Install";
  set_.texts[TextDirIniKey] = "Dir";
  EXPECT_EQ(Resolve(), dir.Path("FromIni"));
  SetValue(HKEY_CURRENT_USER, "Remembered", dir.Path("FromRegistry"));
  EXPECT_EQ(Resolve(), dir.Path("FromRegistry"));  // the registry is asked first
  set_.texts[TextDirIniKey] = nullptr;  // all three INI texts are needed
  RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
  EXPECT_EQ(Resolve(), "C:\\Default");
}

std::string Lower(std::string text) {
  CharLowerA(&text[0]);
  return text;
}

TEST_F(DefaultDirectoryTest, RememberedPathsTakeTheCaseOfTheDisk) {
  ScratchFolder dir("Default_Case");
  std::string folder = dir.Path("Mixed Case") + "\\Inner Name";
  CreateDirectoryA(dir.Path("Mixed Case").c_str(), NULL);
  CreateDirectoryA(folder.c_str(), NULL);
  Texts("C:\\Default", kKey, "Remembered");
  SetValue(HKEY_CURRENT_USER, "Remembered", Lower(folder));
  EXPECT_EQ(Resolve(), "c" + folder.substr(1));  // the drive part keeps its case

  struct Case {
    std::string path, expected;
  } cases[] = {
      {Lower(folder), "c" + folder.substr(1)},
      {Lower(folder) + "\\", "c" + folder.substr(1)},  // a trailing backslash is dropped
      {Lower(folder) + "\\missing", Lower(folder) + "\\missing"},  // not on disk: unchanged
      {Lower(dir.Path("missing")) + "\\inner name", Lower(dir.Path("missing")) + "\\inner name"},
      {"C:\\", "C:\\"},
  };
  for (const Case& c : cases) {
    char path[PathCapacity];
    lstrcpynA(path, c.path.c_str(), sizeof path);
    NormalisePathCase(path);
    EXPECT_EQ(std::string(path), c.expected) << c.path;
  }
}

}  // namespace
