// Font names read from TrueType files made at test time, and fonts added to the running system,
// registered and removed again.
#include <windows.h>

#include <gtest/gtest.h>

#include "shell/fonts.h"
#include "tests/win/scratch_folder.h"
#include "tests/win/shell_test_support.h"

namespace {

struct NameRecord {
  uint16_t platform, encoding, language, nameId;
  std::string bytes;  // as stored
};

std::string Utf16Be(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out.push_back(0);
    out.push_back(c);
  }
  return out;
}

void PutBig16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back((uint8_t)(v >> 8));
  out.push_back((uint8_t)v);
}
void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  PutBig16(out, (uint16_t)(v >> 16));
  PutBig16(out, (uint16_t)v);
}
void SetBig32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) bytes[at + i] = (uint8_t)(v >> (24 - 8 * i));
}

std::vector<uint8_t> NameTable(const std::vector<NameRecord>& names) {
  std::vector<uint8_t> table, strings;
  PutBig16(table, 0);
  PutBig16(table, (uint16_t)names.size());
  PutBig16(table, (uint16_t)(6 + 12 * names.size()));
  for (const NameRecord& n : names) {
    for (uint16_t v : {n.platform, n.encoding, n.language, n.nameId, (uint16_t)n.bytes.size(), (uint16_t)strings.size()})
      PutBig16(table, v);
    strings.insert(strings.end(), n.bytes.begin(), n.bytes.end());
  }
  table.insert(table.end(), strings.begin(), strings.end());
  return table;
}

// A file of only a table directory of `tables` entries, the name table named by entry nameIndex.
std::vector<uint8_t> DirectoryOnlyFont(int tables, int nameIndex, const std::vector<NameRecord>& names) {
  std::vector<uint8_t> font;
  PutBig32(font, 0x00010000);
  PutBig16(font, (uint16_t)tables);
  for (int i = 0; i < 3; i++) PutBig16(font, 0);
  uint32_t tableOffset = 12 + 16 * tables;
  std::vector<uint8_t> table = NameTable(names);
  for (int i = 0; i < tables; i++) {
    std::string tag = i == nameIndex ? "name" : "dum" + std::string(1, (char)('A' + i % 26));
    font.insert(font.end(), tag.begin(), tag.end());
    PutBig32(font, 0);
    PutBig32(font, i == nameIndex ? tableOffset : 0);
    PutBig32(font, i == nameIndex ? (uint32_t)table.size() : 0);
  }
  font.insert(font.end(), table.begin(), table.end());
  return font;
}

const char kDejaVu[] = "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf";

// The real DejaVu Sans with its name table replaced by one with these names (appended to the
// file, its directory entry pointed at it), so that the face has a family of its own.
std::vector<uint8_t> RenamedDejaVu(const std::vector<NameRecord>& names) {
  std::vector<uint8_t> font = ReadWholeFile(kDejaVu);
  if (font.size() < 12) return font;
  while (font.size() % 4) font.push_back(0);
  std::vector<uint8_t> table = NameTable(names);
  uint16_t tables = (uint16_t)(font[4] << 8 | font[5]);
  for (uint16_t i = 0; i < tables; i++) {
    size_t entry = 12 + 16 * i;
    if (memcmp(&font[entry], "name", 4) == 0) {
      SetBig32(font, entry + 8, (uint32_t)font.size());
      SetBig32(font, entry + 12, (uint32_t)table.size());
    }
  }
  font.insert(font.end(), table.begin(), table.end());
  return font;
}

std::vector<NameRecord> WindowsNames(const std::string& family) {
  return {{3, 1, 0x409, 1, Utf16Be(family)},
          {3, 1, 0x409, 2, Utf16Be("Book")},
          {3, 1, 0x409, 4, Utf16Be(family + " Book")}};
}

std::string ReadName(const std::vector<uint8_t>& font, const std::string& path) {
  EXPECT_TRUE(WriteWholeFile(path, font));
  char name[FontNameCapacity + 16];
  memset(name, 'x', sizeof name);
  ReadFontName(path.c_str(), name);
  EXPECT_EQ(name[FontNameCapacity], 'x') << "the name ran past the buffer";
  return name;
}

}  // namespace

TEST(FontName, MacintoshFullNameOfTheFile) {
  ScratchFolder dir("font_names");
  std::string path = dir.Path("f.ttf");
  std::string longName(600, 'L');
  std::vector<uint8_t> dejaVu = ReadWholeFile(kDejaVu);
  std::vector<uint8_t> cutShort(dejaVu.begin(), dejaVu.begin() + 200);
  struct Case {
    const char* label;
    std::vector<uint8_t> font;
    std::string expected;
  } cases[] = {
      {"real file", dejaVu, "DejaVu Sans"},
      {"only Windows names", DirectoryOnlyFont(3, 1, WindowsNames("Only")), ""},
      {"several Macintosh names, the last wins",
       DirectoryOnlyFont(2, 0, {{1, 0, 0, 4, "First"}, {3, 1, 0x409, 4, Utf16Be("Win")}, {1, 0, 2, 4, "Last"}, {1, 0, 0, 1, "Family"}}),
       "Last"},
      {"family name only", DirectoryOnlyFont(2, 0, {{1, 0, 0, 1, "Family"}}), ""},
      {"name table as 40th entry", DirectoryOnlyFont(45, 39, {{1, 0, 0, 4, "Fortieth"}}), "Fortieth"},
      {"name table past the 40th entry", DirectoryOnlyFont(45, 40, {{1, 0, 0, 4, "Late"}}), ""},
      {"name longer than the buffer", DirectoryOnlyFont(1, 0, {{1, 0, 0, 4, longName}}), longName.substr(0, FontNameCapacity - 1)},
      {"no name table", DirectoryOnlyFont(4, -1, {}), ""},
      {"cut short", cutShort, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadName(c.font, path), c.expected) << c.label;
  char name[FontNameCapacity] = "x";
  ReadFontName(dir.Path("missing.ttf").c_str(), name);
  EXPECT_STREQ(name, "");
}

namespace {

int g_fontChanges = 0;

LRESULT CALLBACK CountFontChanges(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_FONTCHANGE) g_fontChanges++;
  return DefWindowProcA(window, message, w, l);
}

int CALLBACK CountFace(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM count) {
  (*(int*)count)++;
  return 1;
}

// True when the running system offers a face of that family to this process.
bool FaceVisible(const char* family) {
  LOGFONTA wanted = {};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpyA(wanted.lfFaceName, family);
  HDC dc = GetDC(NULL);
  int count = 0;
  EnumFontFamiliesExA(dc, &wanted, CountFace, (LPARAM)&count, 0);
  ReleaseDC(NULL, dc);
  return count > 0;
}

const char kNtFonts[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const char kOldFonts[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";

class FontTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = CountFontChanges;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "TovikFontChangeCounter";
    RegisterClassA(&windowClass);
    window_ = CreateWindowA("TovikFontChangeCounter", "", WS_OVERLAPPED, 0, 0, 10, 10, NULL, NULL, windowClass.hInstance, NULL);
    g_fontChanges = 0;
  }
  void TearDown() override { DestroyWindow(window_); }
  ScratchFolder dir_{"fonts"};
  TestRun run_;
  HWND window_ = NULL;
};

}  // namespace

TEST_F(FontTest, InstalledUnderItsFullNameThenRemovedAndInstalledAgain) {
  std::vector<NameRecord> names = WindowsNames("TovikFontA");
  names.push_back({1, 0, 0, 1, "TovikFontA"});
  names.push_back({1, 0, 0, 4, "TovikFontA Book"});
  std::string path = dir_.Path("tovik_font_a.ttf");
  ASSERT_TRUE(WriteWholeFile(path, RenamedDejaVu(names)));
  const std::string value = "TovikFontA Book (TrueType)";
  ASSERT_FALSE(FaceVisible("TovikFontA"));

  InstallFont(path.c_str());
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kNtFonts, value), "tovik_font_a.ttf");  // the bare file name
  EXPECT_TRUE(FaceVisible("TovikFontA"));
  EXPECT_EQ(g_fontChanges, 1);

  // Replacing the font: removed first, then installed again.
  RemoveFont(path.c_str());
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kNtFonts, value), "<missing>");
  EXPECT_FALSE(FaceVisible("TovikFontA"));
  EXPECT_EQ(g_fontChanges, 2);
  InstallFont(path.c_str());
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kNtFonts, value), "tovik_font_a.ttf");
  EXPECT_TRUE(FaceVisible("TovikFontA"));
  EXPECT_EQ(g_fontChanges, 3);

  RemoveFont(path.c_str());
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kNtFonts, value), "<missing>");
}

TEST_F(FontTest, OnlyWindowsNamesIsAddedButNotRegistered) {
  std::string path = dir_.Path("tovik_font_b.ttf");
  ASSERT_TRUE(WriteWholeFile(path, RenamedDejaVu(WindowsNames("TovikFontB"))));
  InstallFont(path.c_str());
  EXPECT_TRUE(FaceVisible("TovikFontB"));
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kNtFonts, "TovikFontB Book (TrueType)"), "<missing>");
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kNtFonts, " (TrueType)"), "<missing>");
  EXPECT_EQ(g_fontChanges, 1);
  RemoveFont(path.c_str());
  EXPECT_FALSE(FaceVisible("TovikFontB"));
  EXPECT_EQ(g_fontChanges, 2);
}

TEST_F(FontTest, OlderSystemsUseTheWindowsKey) {
  HKEY key;
  bool made = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOldFonts, 0, KEY_READ, &key) != ERROR_SUCCESS;
  if (!made) RegCloseKey(key);
  SetRegistryText(HKEY_LOCAL_MACHINE, kOldFonts, "TovikMarker", "x");
  g_run.isNt = false;
  std::vector<NameRecord> names = WindowsNames("TovikFontC");
  names.push_back({1, 0, 0, 4, "TovikFontC Book"});
  std::string path = dir_.Path("tovik_font_c.ttf");
  ASSERT_TRUE(WriteWholeFile(path, RenamedDejaVu(names)));
  InstallFont(path.c_str());
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kOldFonts, "TovikFontC Book (TrueType)"), "tovik_font_c.ttf");
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kNtFonts, "TovikFontC Book (TrueType)"), "<missing>");
  RemoveFont(path.c_str());
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kOldFonts, "TovikFontC Book (TrueType)"), "<missing>");
  DeleteRegistryValue(HKEY_LOCAL_MACHINE, kOldFonts, "TovikMarker");
  if (made) RegDeleteKeyA(HKEY_LOCAL_MACHINE, kOldFonts);
}
