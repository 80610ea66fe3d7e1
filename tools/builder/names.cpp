#include "tools/builder/names.h"

#include <cstdio>

#include "package/format.h"

// Each use defines a file-local entry array and the table that points to it. The count comes from
// sizeof, so an added entry is picked up without further edits. The entries are variadic because
// their braces do not protect commas from the preprocessor. A const object at namespace scope is
// local to its file by default, so a new table also needs its extern line in the header, or other
// files fail to link.
#define TABLE(var, family, ...)                           \
  static const NamedValue var##Entries[] = {__VA_ARGS__}; \
  const NameTable var = {family, var##Entries, (int)(sizeof var##Entries / sizeof var##Entries[0])};

// The constant's identifier becomes the text itself, so renaming a constant also changes the name
// that LookUpName accepts and FlagNames prints. Value and mask are the same, which makes the entry
// match when all of its bits are set, whatever the other bits hold.
#define BIT(ns, name) \
  { #name, ns::name, ns::name }

// FlagNames lists names in the order of the entries here, not in the order in which a manifest
// gave them.
TABLE(SettingsFlagNames, "settings flag", BIT(SettingsFlags, FullSizeEstimate),
      BIT(SettingsFlags, DirectoryEditable), BIT(SettingsFlags, RememberDirInRegistry),
      BIT(SettingsFlags, RememberDirInIni), BIT(SettingsFlags, ReuseUninstaller),
      BIT(SettingsFlags, CreateUninstallEntry), BIT(SettingsFlags, ShowViewButton),
      BIT(SettingsFlags, ShowRunCheckBox), BIT(SettingsFlags, MachineUninstallEntry),
      BIT(SettingsFlags, AppendNameOnBrowse))

TABLE(MoreSettingsFlagNames, "more settings flag", BIT(MoreSettingsFlags, InstallWithoutProgressPage),
      BIT(MoreSettingsFlags, PageTitleInCaption))

TABLE(FileFlagNames, "file flag", BIT(FileFlags, AlwaysCompareExisting), BIT(FileFlags, CheckVersion),
      BIT(FileFlags, CheckLanguage), BIT(FileFlags, HasFileTimes), BIT(FileFlags, OnlyIfAbsent),
      BIT(FileFlags, NeverRemove), BIT(FileFlags, OnSourceMedia), BIT(FileFlags, DirectoryEntry),
      BIT(FileFlags, SharedCount), BIT(FileFlags, ScreenSaver), BIT(FileFlags, Component),
      {"OsAll", FileFlags::OsBits, FileFlags::OsBits}, BIT(FileFlags, OsWindows95),
      BIT(FileFlags, OsWindows98), BIT(FileFlags, OsWindowsMe), BIT(FileFlags, OsNt4),
      BIT(FileFlags, OsWindows2000), BIT(FileFlags, OsWindowsXp), BIT(FileFlags, OsNt6),
      BIT(FileFlags, MenuShortcutBit), BIT(FileFlags, DesktopShortcutBit),
      {"AfterInstall", AfterInstall, FileFlags::ActionKindMask},
      {"EndPageShown", EndPageShown, FileFlags::ActionKindMask},
      {"WizardClosed", WizardClosed, FileFlags::ActionKindMask},
      {"OnRequest", OnRequest, FileFlags::ActionKindMask}, BIT(FileFlags, OpenAsDocument),
      BIT(FileFlags, WaitForExit), BIT(FileFlags, DeferAfterRestart))

// The OS bits by the system's name alone, for a file entry's "os" list.
TABLE(OsNames, "system", {"Windows95", FileFlags::OsWindows95, FileFlags::OsWindows95},
      {"Windows98", FileFlags::OsWindows98, FileFlags::OsWindows98},
      {"WindowsMe", FileFlags::OsWindowsMe, FileFlags::OsWindowsMe},
      {"Nt4", FileFlags::OsNt4, FileFlags::OsNt4},
      {"Windows2000", FileFlags::OsWindows2000, FileFlags::OsWindows2000},
      {"WindowsXp", FileFlags::OsWindowsXp, FileFlags::OsWindowsXp},
      {"Nt6", FileFlags::OsNt6, FileFlags::OsNt6})

TABLE(FileOptionNames, "file option", {"MenuMinimized", 0x1, FileOptions::MenuWindowStateMask},
      {"MenuMaximized", 0x2, FileOptions::MenuWindowStateMask},
      {"DesktopMinimized", 0x4, FileOptions::DesktopWindowStateMask},
      {"DesktopMaximized", 0x8, FileOptions::DesktopWindowStateMask}, BIT(FileOptions, ReadOnly),
      BIT(FileOptions, RegistryFile), BIT(FileOptions, TypeLibrary))

TABLE(FileStatusNames, "file status", {"UninstallerEntry", FileStatus::UninstallerEntry, 0xFFFF})

#define KIND(name) \
  { #name, Dest##name, 0xFFFFFFFF }
TABLE(DestinationKindNames, "destination kind", KIND(InstallDirTree), KIND(Windows), KIND(SharedFile),
      KIND(Fonts), KIND(InstallDir), KIND(Desktop), KIND(InstallDir6), KIND(InstallDir7), KIND(CustomFolder),
      KIND(MyDocuments), KIND(AppData))

TABLE(LayoutFlagNames, "layout flag", BIT(LayoutFlags, FullScreen), BIT(LayoutFlags, Gradient),
      BIT(LayoutFlags, Maximized), BIT(LayoutFlags, FramedFullScreen), BIT(LayoutFlags, StretchImage),
      BIT(LayoutFlags, TileImage), BIT(LayoutFlags, CentreImageX), BIT(LayoutFlags, RightImage),
      BIT(LayoutFlags, CentreImageY), BIT(LayoutFlags, BottomImage))

TABLE(FrameFlagNames, "frame flag", BIT(FrameFlags, BarSeparator), BIT(FrameFlags, ThemedControls))

TABLE(PageFlagNames, "page flag", BIT(PageFlags, SideSeparator), BIT(PageFlags, SideImageCentred),
      BIT(PageFlags, SideImageFramed), BIT(PageFlags, HeaderSeparator), BIT(PageFlags, HeaderImageInset),
      BIT(PageFlags, HeaderImageFramed), BIT(PageFlags, HeaderImageRight))

TABLE(ControlFlagNames, "control flag", BIT(ControlFlags, OwnBackground))

TABLE(ControlKindNames, "control kind", {"Static", ControlStatic, 0xFFFF}, {"Edit", ControlEdit, 0xFFFF},
      {"PushButton", ControlPushButton, 0xFFFF}, {"CheckBox", ControlCheckBox, 0xFFFF},
      {"RadioButton", ControlRadioButton, 0xFFFF}, {"GroupBox", ControlGroupBox, 0xFFFF},
      {"ProgressBar", ControlProgressBar, 0xFFFF}, {"RichText", ControlRichText, 0xFFFF})

TABLE(PageKindNames, "page kind", {"welcome", PageWelcome, 0xFF}, {"information", PageInformation, 0xFF},
      {"licence", PageLicence, 0xFF}, {"directory", PageDirectory, 0xFF},
      {"confirmation", PageConfirmation, 0xFF}, {"progress", PageProgress, 0xFF}, {"end", PageEnd, 0xFF},
      {"closing", PageClosing, 0xFF})

TABLE(TextSectionNames, "text section", {"welcome", 0, 0xFF}, {"information", 1, 0xFF}, {"licence", 2, 0xFF},
      {"directory", 3, 0xFF}, {"confirmation", 4, 0xFF}, {"progress", 5, 0xFF}, {"end", 6, 0xFF},
      {"messages", 7, 0xFF}, {"buttons", 8, 0xFF}, {"unused", 9, 0xFF})

TABLE(RegistryRootNames, "registry root", {"HKEY_CLASSES_ROOT", RootClasses, 0xFFFFFFFF},
      {"HKEY_CURRENT_USER", RootCurrentUser, 0xFFFFFFFF},
      {"HKEY_LOCAL_MACHINE", RootLocalMachine, 0xFFFFFFFF}, {"HKEY_USERS", RootUsers, 0xFFFFFFFF},
      {"HKEY_LOCAL_MACHINE+HKEY_CURRENT_USER", RootMachineThenUser, 0xFFFFFFFF})

TABLE(RootKeyHandleNames, "root key", {"HKEY_CLASSES_ROOT", 0x80000000, 0xFFFFFFFF},
      {"HKEY_CURRENT_USER", 0x80000001, 0xFFFFFFFF}, {"HKEY_LOCAL_MACHINE", 0x80000002, 0xFFFFFFFF},
      {"HKEY_USERS", 0x80000003, 0xFFFFFFFF})

TABLE(UninstallOptionNames, "uninstall option", BIT(UninstallOptions, SharedFile),
      BIT(UninstallOptions, Font), BIT(UninstallOptions, SelfRegistering),
      BIT(UninstallOptions, CompareExisting))

#define CHUNK(name) \
  { #name, name, 0xFFFF }
TABLE(ChunkIdNames, "chunk id", CHUNK(ChunkLayout), CHUNK(ChunkPageImages), CHUNK(ChunkBackground),
      CHUNK(ChunkTitle), CHUNK(ChunkFileList), CHUNK(ChunkPreview), CHUNK(ChunkWindowSettings),
      CHUNK(ChunkSettings), CHUNK(ChunkUninstallerImage), CHUNK(ChunkResolutions), CHUNK(ChunkUninstallBlock),
      CHUNK(ChunkDataStream), CHUNK(UninstallFileList), CHUNK(UninstallShortcutList),
      CHUNK(UninstallRegistryKeys), CHUNK(UninstallProductChunk), CHUNK(UninstallerPathChunk))

TABLE(MethodNames, "method", {"zlib", MethodZlib, 0xFF}, {"bzip2", MethodBzip2, 0xFF})

bool LookUpName(const NameTable& table, const std::string& name, uint32_t* value) {
  // The comparison is case-sensitive and covers the whole text, so a joined list such as "A|B"
  // must be split by the caller and looked up piece by piece.
  for (int i = 0; i < table.count; ++i)
    if (name == table.entries[i].name) {
      *value = table.entries[i].value;
      return true;
    }
  // The output is left untouched on failure, so the caller must test the result before using the
  // value.
  return false;
}

// Compares the whole number and ignores the mask: with TextSectionNames, 7 gives "messages" but
// 0x107 gives null. The returned pointer refers to the table's own literal, so it stays valid and
// must not be freed. Check for null before making a std::string from it.
const char* NameOf(const NameTable& table, uint32_t value) {
  for (int i = 0; i < table.count; ++i)
    if (table.entries[i].value == value) return table.entries[i].name;
  return nullptr;
}

// Works by elimination. With entries A = 0x1 and B = 0x4, the word 0xD gives "A", leaving 0xC,
// then "B", leaving 0x8, and the result is "A|B|0x8".
std::string FlagNames(const NameTable& table, uint32_t value) {
  std::string out;
  uint32_t rest = value;
  for (int i = 0; i < table.count; ++i) {
    // Entries with value zero are skipped below, since they would otherwise match whenever their
    // mask is clear. A field entry needs its whole field to be equal: value 0x2 under mask 0x3
    // does not match when both bits are set.
    const NamedValue& entry = table.entries[i];
    // Matched against the bits not named yet, so that a name covering several bits (OsAll)
    // stands for them alone.
    if (entry.value != 0 && (rest & entry.mask) == entry.value) {
      out += (out.empty() ? "" : "|") + std::string(entry.name);
      // Once a field is claimed its bits read as zero, so no other entry with the same mask can
      // match it again.
      rest &= ~entry.mask;
    }
  }
  // Whatever no entry claimed is kept as one hex number, so no set bit is lost from the text.
  // LookUpName does not know such a part, so a reader has to parse it as a number.
  if (rest) {
    // The longest text is "0xFFFFFFFF", 10 characters and the terminator, which fits.
    char hex[16];
    snprintf(hex, sizeof hex, "0x%X", rest);
    out += (out.empty() ? "" : "|") + std::string(hex);
  }
  // The text is empty only when the word was zero, because a nonzero word leaves either a name or
  // a hex remainder.
  return out.empty() ? "0" : out;
}
