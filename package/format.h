// The package format: every record, field, flag and constant that the builder writes and the setup
// program reads, in one place. All integers are little-endian. Records are read in place; each
// layout is pinned below with static_assert so that the compiler keeps it byte for byte.
//
//   setup file:   [program image][signature 77 77 67 54 29 48][chunk][chunk]...[ChunkDataStream]
//   chunk:        [u16 id][u16 kind][u32 size][payload: size bytes]
//   payload:      kind bit 0 clear: the record itself
//                 kind bit 0 set:   [u32 unpacked size][u8 method][size - 5 packed bytes]
//   data stream:  [u32 L0][L0 bytes]   (the chunk's size field repeats L0; nothing follows)
//   volume k:     NAME.Dkk = [u32 Lk][Lk bytes]
//   stored item:  [u8 method: 1 zlib, 2 bzip2][packed bytes]
#pragma once
#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)

// ---------------------------------------------------------------------------------------------
// Container

// The signature is compared in two pieces so that the six bytes never stand in sequence in the
// program image (the first occurrence in the file is taken as the package start).
constexpr uint32_t PackageMagicHead = 0x54677777;  // bytes 77 77 67 54
constexpr uint16_t PackageMagicTail = 0x4829;      // bytes 29 48
constexpr uint32_t PackageMagicSize = 6;
constexpr uint32_t PackageSearchStart = 1020;      // the signature starts here at the earliest
constexpr uint32_t PackageSearchEnd = 200000;      // and ends within this many bytes
constexpr uint32_t PackageHeadReadOffset = 1012;
constexpr uint32_t PackageHeadReadSize = PackageSearchEnd - PackageHeadReadOffset;  // 198,988

struct ChunkHeader {
  uint16_t id;
  uint16_t kind;  // ChunkKind bits
  uint32_t size;  // payload bytes after the header
};
static_assert(sizeof(ChunkHeader) == 8, "ChunkHeader");
static_assert(offsetof(ChunkHeader, kind) == 2 && offsetof(ChunkHeader, size) == 4, "ChunkHeader");

namespace ChunkKind {
enum : uint16_t {
  Compressed = 0x1,  // payload = u32 unpacked size, u8 method, packed bytes
  EndMarker = 0x2,   // uninstall data: with id ChunkDataStream, the end of the chunk groups
};
}

enum ChunkId : uint16_t {
  ChunkLayout = 5173,
  ChunkPageImages = 5174,
  ChunkBackground = 5175,
  ChunkTitle = 5176,
  ChunkFileList = 5178,
  ChunkPreview = 5179,
  ChunkWindowSettings = 5181,
  ChunkSettings = 5182,
  ChunkUninstallerImage = 5183,
  ChunkResolutions = 5188,
  ChunkUninstallBlock = 5189,
  ChunkDataStream = 32639,
};

enum StreamMethod : uint8_t { MethodZlib = 1, MethodBzip2 = 2 };

constexpr uint32_t CompressedPayloadHeader = 5;  // u32 unpacked size + u8 method
constexpr int MaxLanguageSets = 16;

// ChunkPreview, stored, 4 bytes.
struct PreviewRecord {
  uint16_t previewPage;    // page kind to show alone
  uint16_t languageIndex;  // language set to use
};
static_assert(sizeof(PreviewRecord) == 4, "PreviewRecord");
constexpr uint16_t NoPreviewPage = 0xFFFF;

// ---------------------------------------------------------------------------------------------
// Settings record and text table (ChunkSettings, one per language set)
//
//   [110-byte fixed part][texts and text sections, in any order]
//   text field:   u32 offset from the record's first byte to a NUL-terminated text; 0 = none
//   text section: [u16 count][count NUL-terminated texts, one after another]

struct SettingsRecord {
  uint16_t settingsFlags;      // SettingsFlags
  uint32_t moreSettingsFlags;  // MoreSettingsFlags
  uint8_t reserved6[4];
  uint32_t displayName;
  uint32_t unreadText;  // a text the installer never reads ("Default" in typical packages)
  uint32_t dirRegRoot;  // RegistryRoot index
  uint32_t dirRegKey;
  uint32_t dirRegValue;
  uint32_t defaultDirectory;
  uint8_t reserved34[4];
  uint32_t dirIniFile;
  uint32_t dirIniSection;
  uint32_t dirIniKey;
  uint8_t pageSequence[12];  // page kinds ended by PageSequenceEnd
  uint32_t textSectionOffsets[10];
  uint8_t reserved102[8];
};
static_assert(sizeof(SettingsRecord) == 110, "SettingsRecord");
static_assert(offsetof(SettingsRecord, moreSettingsFlags) == 2, "SettingsRecord");
static_assert(offsetof(SettingsRecord, displayName) == 10, "SettingsRecord");
static_assert(offsetof(SettingsRecord, unreadText) == 14, "SettingsRecord");
static_assert(offsetof(SettingsRecord, dirRegRoot) == 18, "SettingsRecord");
static_assert(offsetof(SettingsRecord, dirRegKey) == 22, "SettingsRecord");
static_assert(offsetof(SettingsRecord, dirRegValue) == 26, "SettingsRecord");
static_assert(offsetof(SettingsRecord, defaultDirectory) == 30, "SettingsRecord");
static_assert(offsetof(SettingsRecord, dirIniFile) == 38, "SettingsRecord");
static_assert(offsetof(SettingsRecord, dirIniSection) == 42, "SettingsRecord");
static_assert(offsetof(SettingsRecord, dirIniKey) == 46, "SettingsRecord");
static_assert(offsetof(SettingsRecord, pageSequence) == 50, "SettingsRecord");
static_assert(offsetof(SettingsRecord, textSectionOffsets) == 62, "SettingsRecord");
static_assert(offsetof(SettingsRecord, reserved102) == 102, "SettingsRecord");

namespace SettingsFlags {
enum : uint16_t {
  FullSizeEstimate = 0x0001,
  DirectoryEditable = 0x0002,
  RememberDirInRegistry = 0x0004,
  RememberDirInIni = 0x0008,
  ReuseUninstaller = 0x0010,
  CreateUninstallEntry = 0x0020,
  ShowViewButton = 0x0040,
  ShowRunCheckBox = 0x0080,
  MachineUninstallEntry = 0x1000,
  AppendNameOnBrowse = 0x2000,
};
}

namespace MoreSettingsFlags {
enum : uint32_t {
  InstallWithoutProgressPage = 0x00000020,  // bit 5
  PageTitleInCaption = 0x20000000,          // bit 29
};
}

// dirRegRoot: 0 HKEY_CLASSES_ROOT, 1 HKEY_CURRENT_USER, 2 HKEY_LOCAL_MACHINE, 3 HKEY_USERS,
// 4 HKEY_LOCAL_MACHINE with a second value under HKEY_CURRENT_USER; others HKEY_CURRENT_USER.
enum RegistryRoot : uint32_t {
  RootClasses = 0,
  RootCurrentUser = 1,
  RootLocalMachine = 2,
  RootUsers = 3,
  RootMachineThenUser = 4,
};

constexpr int TextSectionCount = 10;
enum TextSection : int {
  SectionMessages = 7,  // index 0 is the caption of every message box
  SectionButtons = 8,
};

// The offsets of the settings record's text fields, in the order the loader resolves them.
constexpr uint32_t SettingsTextFieldOffsets[8] = {10, 14, 30, 22, 26, 38, 42, 46};

// Page kinds (page sequence entries and text sections 0 to 6).
enum PageKind : uint8_t {
  PageWelcome = 0,
  PageInformation = 1,
  PageLicence = 2,
  PageDirectory = 3,
  PageConfirmation = 4,
  PageProgress = 5,
  PageEnd = 6,
  PageClosing = 10,
  PageSequenceEnd = 0xFF,
};
constexpr int PageKindCount = 11;

// ChunkWindowSettings: the style of the background title.
struct PackedLogFont {  // a LOGFONTA as stored
  int32_t height, width, escapement, orientation, weight;
  uint8_t italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality,
      pitchAndFamily;
  char faceName[32];
};
static_assert(sizeof(PackedLogFont) == 60, "PackedLogFont");
static_assert(offsetof(PackedLogFont, italic) == 20 && offsetof(PackedLogFont, faceName) == 28,
              "PackedLogFont");

struct WindowSettings {
  uint32_t shadowColour;
  uint32_t textColour;
  uint32_t alignRight;
  PackedLogFont font;
};
static_assert(sizeof(WindowSettings) == 72, "WindowSettings");
static_assert(offsetof(WindowSettings, font) == 12, "WindowSettings");

constexpr uint32_t ColourNotGiven = 0xFFFFFFFF;

// ---------------------------------------------------------------------------------------------
// File list (ChunkFileList): [u32 count][count FileEntry records, each recordSize bytes]
//
//   FileEntry: [40-byte fixed part]
//              [20-byte version block, when flags has CheckVersion or CheckLanguage]
//              [24-byte file times, when flags has HasFileTimes]
//              [strings 0..9, NUL-terminated]

struct FileEntry {
  uint32_t recordSize;  // this record's bytes, the field included
  uint16_t status;      // FileStatus
  uint16_t iconIndex;
  uint32_t flags;    // FileFlags
  uint32_t options;  // FileOptions
  uint32_t destinationKind;
  uint32_t checksum;
  uint32_t size;
  uint32_t dataOffset;    // in the logical data stream
  uint32_t storedLength;  // method byte included
  uint32_t pendingTemp;   // 0 as written; the run neither reads nor writes it (engine/pending_temps.h)
};
static_assert(sizeof(FileEntry) == 40, "FileEntry");
static_assert(offsetof(FileEntry, status) == 4 && offsetof(FileEntry, iconIndex) == 6, "FileEntry");
static_assert(offsetof(FileEntry, flags) == 8 && offsetof(FileEntry, options) == 12, "FileEntry");
static_assert(offsetof(FileEntry, destinationKind) == 16, "FileEntry");
static_assert(offsetof(FileEntry, checksum) == 20 && offsetof(FileEntry, size) == 24, "FileEntry");
static_assert(offsetof(FileEntry, dataOffset) == 28, "FileEntry");
static_assert(offsetof(FileEntry, storedLength) == 32, "FileEntry");
static_assert(offsetof(FileEntry, pendingTemp) == 36, "FileEntry");

struct VersionBlock {
  uint32_t versionMS;
  uint32_t versionLS;
  uint32_t unread[2];
  uint32_t language;  // compared with the first language id of the file's translation table
};
static_assert(sizeof(VersionBlock) == 20, "VersionBlock");
static_assert(offsetof(VersionBlock, language) == 16, "VersionBlock");

struct FileTimesBlock {
  uint32_t creation[2];  // FILETIME: low, high
  uint32_t lastAccess[2];
  uint32_t lastWrite[2];
};
static_assert(sizeof(FileTimesBlock) == 24, "FileTimesBlock");

constexpr uint32_t MinFileEntrySize = sizeof(FileEntry);
constexpr int FileEntryStringCount = 10;

enum FileEntryString : int {
  StringName = 0,
  StringMenuFolders = 1,
  StringMenuShortcutName = 2,
  StringMenuArguments = 3,
  StringMenuIcon = 4,
  StringDesktopShortcutName = 5,
  StringDesktopArguments = 6,
  StringDesktopIcon = 7,
  StringRunArguments = 8,
  StringCustomFolder = 9,
};

namespace FileFlags {
enum : uint32_t {
  AlwaysCompareExisting = 0x1,
  CheckVersion = 0x2,
  CheckLanguage = 0x4,
  HasFileTimes = 0x8,
  OnlyIfAbsent = 0x40,
  NeverRemove = 0x80,
  OnSourceMedia = 0x100,
  DirectoryEntry = 0x200,
  SharedCount = 0x400,
  ScreenSaver = 0x800,
  Component = 0x1000,
  // The entry is handled only where one of these equals the current OsKind bit.
  OsWindows95 = 0x2000,
  OsWindows98 = 0x4000,
  OsWindowsMe = 0x8000,
  OsNt4 = 0x10000,
  OsWindows2000 = 0x20000,
  OsWindowsXp = 0x40000,
  OsNt6 = 0x80000,
  OsBits = 0xFE000,
  MenuShortcutBit = 0x400000,     // set by packages; the installer takes no action on it
  DesktopShortcutBit = 0x800000,  // likewise
  ActionKindMask = 0x07000000,    // ActionKind << ActionKindShift
  OpenAsDocument = 0x08000000,
  WaitForExit = 0x10000000,
  DeferAfterRestart = 0x80000000,
};
}
constexpr int ActionKindShift = 24;

// Where the parts of a FileEntry begin, by its flags (the drawing above the record): the version
// block right after the fixed part, the file times after the version block when there is one,
// the strings after both. Whether they lie inside recordSize is the reader's to check.
constexpr uint32_t VersionBlockOffset = sizeof(FileEntry);
constexpr uint32_t FileTimesOffset(uint32_t flags) {
  return VersionBlockOffset +
         ((flags & (FileFlags::CheckVersion | FileFlags::CheckLanguage)) ? (uint32_t)sizeof(VersionBlock) : 0);
}
constexpr uint32_t EntryStringsOffset(uint32_t flags) {
  return FileTimesOffset(flags) + ((flags & FileFlags::HasFileTimes) ? (uint32_t)sizeof(FileTimesBlock) : 0);
}

enum ActionKind : uint32_t {
  ActionNone = 0,
  AfterInstall = 0x01000000,
  EndPageShown = 0x02000000,
  WizardClosed = 0x03000000,
  OnRequest = 0x04000000,
};

namespace FileOptions {
enum : uint32_t {
  MenuWindowStateMask = 0x0003,     // 1 minimized, 2 maximized, other normal
  DesktopWindowStateMask = 0x000C,  // the same values shifted left by 2
  ReadOnly = 0x1000,
  RegistryFile = 0x2000,
  TypeLibrary = 0x4000,
};
}

enum DestinationKind : uint32_t {
  DestInstallDirTree = 0,  // install directory, whole relative name
  DestWindows = 1,
  DestSharedFile = 2,
  DestFonts = 3,
  DestInstallDir = 4,
  DestDesktop = 5,
  DestInstallDir6 = 6,
  DestInstallDir7 = 7,
  DestCustomFolder = 8,
  DestMyDocuments = 9,
  DestAppData = 10,
};

// status: in the package only UninstallerEntry may be set; during a run one of the codes.
namespace FileStatus {
enum : uint16_t {
  UninstallerEntry = 0x0002,
  Updated = 23,
  Installed = 25,
  CannotReplace = 27,
  ReplaceAtRestart = 500,
  Unchanged = 501,
  Deferred = 502,
};
}

// ---------------------------------------------------------------------------------------------
// Layout (ChunkLayout)
//
//   [170-byte LayoutRecord][control templates and page templates at the offsets it names]
//   PageTemplate: 56 bytes; its control-template offsets count from the template's first byte.

struct LayoutRecord {
  uint32_t flags;  // LayoutFlags
  uint32_t backColour;
  uint32_t backColourEnd;
  int32_t frameWidth;
  int32_t frameHeight;
  uint32_t frameFlags;  // FrameFlags
  PackedLogFont frameFont;
  uint32_t barColour;
  int32_t barHeight;
  uint32_t barControlCount;
  uint32_t barControlOffset;
  uint8_t reserved100[26];
  uint32_t pageTemplateOffsets[11];
};
static_assert(sizeof(LayoutRecord) == 170, "LayoutRecord");
static_assert(offsetof(LayoutRecord, backColour) == 4, "LayoutRecord");
static_assert(offsetof(LayoutRecord, backColourEnd) == 8, "LayoutRecord");
static_assert(offsetof(LayoutRecord, frameWidth) == 12, "LayoutRecord");
static_assert(offsetof(LayoutRecord, frameHeight) == 16, "LayoutRecord");
static_assert(offsetof(LayoutRecord, frameFlags) == 20, "LayoutRecord");
static_assert(offsetof(LayoutRecord, frameFont) == 24, "LayoutRecord");
static_assert(offsetof(LayoutRecord, barColour) == 84, "LayoutRecord");
static_assert(offsetof(LayoutRecord, barHeight) == 88, "LayoutRecord");
static_assert(offsetof(LayoutRecord, barControlCount) == 92, "LayoutRecord");
static_assert(offsetof(LayoutRecord, barControlOffset) == 96, "LayoutRecord");
static_assert(offsetof(LayoutRecord, reserved100) == 100, "LayoutRecord");
static_assert(offsetof(LayoutRecord, pageTemplateOffsets) == 126, "LayoutRecord");

namespace LayoutFlags {
enum : uint32_t {
  FullScreen = 0x2,
  Gradient = 0x4,
  Maximized = 0x8,
  FramedFullScreen = 0x10,
  StretchImage = 0x20,
  TileImage = 0x40,
  CentreImageX = 0x100,
  RightImage = 0x200,
  CentreImageY = 0x1000,
  BottomImage = 0x2000,
};
}

namespace FrameFlags {
enum : uint32_t { BarSeparator = 0x1, ThemedControls = 0x2 };
}

struct PageTemplate {
  uint32_t pageFlags;  // PageFlags
  uint32_t pageColour;
  uint32_t pageTextColour;
  uint32_t editColour;
  int32_t sideWidth;
  uint32_t sideColour;
  uint32_t sideImage;  // number in the PageImageList, 0 = none
  int32_t headerHeight;
  uint32_t headerColour;
  uint32_t headerTextColour;
  uint32_t headerImage;
  uint16_t bodyControlCount;
  uint16_t headerControlCount;
  uint32_t bodyControlOffset;
  uint32_t headerControlOffset;
};
static_assert(sizeof(PageTemplate) == 56, "PageTemplate");
static_assert(offsetof(PageTemplate, pageColour) == 4, "PageTemplate");
static_assert(offsetof(PageTemplate, pageTextColour) == 8, "PageTemplate");
static_assert(offsetof(PageTemplate, editColour) == 12, "PageTemplate");
static_assert(offsetof(PageTemplate, sideWidth) == 16, "PageTemplate");
static_assert(offsetof(PageTemplate, sideColour) == 20, "PageTemplate");
static_assert(offsetof(PageTemplate, sideImage) == 24, "PageTemplate");
static_assert(offsetof(PageTemplate, headerHeight) == 28, "PageTemplate");
static_assert(offsetof(PageTemplate, headerColour) == 32, "PageTemplate");
static_assert(offsetof(PageTemplate, headerTextColour) == 36, "PageTemplate");
static_assert(offsetof(PageTemplate, headerImage) == 40, "PageTemplate");
static_assert(offsetof(PageTemplate, bodyControlCount) == 44, "PageTemplate");
static_assert(offsetof(PageTemplate, headerControlCount) == 46, "PageTemplate");
static_assert(offsetof(PageTemplate, bodyControlOffset) == 48, "PageTemplate");
static_assert(offsetof(PageTemplate, headerControlOffset) == 52, "PageTemplate");

namespace PageFlags {
enum : uint32_t {
  SideSeparator = 0x10,
  SideImageCentred = 0x20,
  SideImageFramed = 0x40,
  HeaderSeparator = 0x100,
  HeaderImageInset = 0x200,
  HeaderImageFramed = 0x400,
  HeaderImageRight = 0x800,
};
}

struct ControlTemplate {
  uint16_t kind;  // ControlKind
  uint16_t id;
  uint32_t style;
  uint32_t exStyle;
  uint32_t controlFlags;  // ControlFlags
  int32_t left;
  int32_t top;
  int32_t right;  // ControlFill: fill the page
  int32_t bottom;
};
static_assert(sizeof(ControlTemplate) == 32, "ControlTemplate");
static_assert(offsetof(ControlTemplate, id) == 2, "ControlTemplate");
static_assert(offsetof(ControlTemplate, style) == 4 && offsetof(ControlTemplate, exStyle) == 8,
              "ControlTemplate");
static_assert(offsetof(ControlTemplate, controlFlags) == 12, "ControlTemplate");
static_assert(offsetof(ControlTemplate, left) == 16 && offsetof(ControlTemplate, top) == 20, "ControlTemplate");
static_assert(offsetof(ControlTemplate, right) == 24 && offsetof(ControlTemplate, bottom) == 28,
              "ControlTemplate");

enum ControlKind : uint16_t {
  ControlStatic = 1,
  ControlEdit = 2,
  ControlPushButton = 3,
  ControlCheckBox = 4,
  ControlRadioButton = 5,
  ControlGroupBox = 6,
  ControlProgressBar = 12,
  ControlRichText = 15,
};

namespace ControlFlags {
enum : uint32_t { OwnBackground = 0x1 };
}

constexpr int32_t ControlFill = 0xFFFF;

// Control ids with a fixed role.
enum ControlId : uint16_t {
  IdNext = 1,
  IdCancel = 2,
  IdClosingMessage = 100,
  IdText0 = 1000,  // ids 1000 to 1003: the page's texts 2 to 5
  IdText1 = 1001,
  IdText2 = 1002,
  IdText3 = 1003,
  IdLicenceAgree = 1002,
  IdLicenceDisagree = 1003,
  IdDirectoryEdit = 1004,
  IdBrowse = 1005,
  IdCurrentFile = 1008,
  IdProgressBar = 1009,
  IdPercentage = 1010,
  IdProgressGroup = 1011,
  IdViewButton = 1014,
  IdRunCheckBox = 1015,
  IdSpaceNeeded = 1016,
  IdSpaceNeededLabel = 1017,
  IdSpaceAvailableLabel = 1018,
  IdSpaceAvailable = 1019,
  IdBack = 1045,
  IdPageTitle = 1046,
  IdPageSubtitle = 1047,
};

// ---------------------------------------------------------------------------------------------
// Images

// ChunkPageImages: [u32 count][u32 offset of image n, n = 1..count][packed bitmaps]
// A packed bitmap is a 40-byte BITMAPINFOHEADER, its colour table and its pixel rows.
struct PageImageList {
  uint32_t count;
  uint32_t offsets[1];  // count entries, from the start of the payload
};

struct BitmapInfoHeader {  // BITMAPINFOHEADER as stored
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40, "BitmapInfoHeader");

// ChunkBackground: one complete BMP file; painting uses everything from byte 14 on.
struct BackgroundBitmap {
  uint8_t type[2];  // "BM"
  uint32_t fileSize;
  uint16_t reserved[2];
  uint32_t pixelOffset;
  BitmapInfoHeader info;
};
static_assert(sizeof(BackgroundBitmap) == 54, "BackgroundBitmap");
static_assert(offsetof(BackgroundBitmap, info) == 14, "BackgroundBitmap");

// ChunkResolutions: [i32 count][count pairs of i32 width, i32 height]
struct Resolution {
  int32_t width;
  int32_t height;
};
struct ResolutionList {
  int32_t count;  // 0 or less: no entry
  Resolution entries[1];
};
static_assert(sizeof(Resolution) == 8, "Resolution");

// ---------------------------------------------------------------------------------------------
// Uninstall data, appended to the installed uninstaller in the chunk framing above:
//
//   [uninstaller image + entry data, ending in an end marker]
//   [4661: u32 count, file records]   written over that end marker
//   [4662: u32 count, ShortcutRecords] when some entry names a shortcut
//   [4671: UninstallerPathChunk]      ours, from installers that write it (below)
//   [uninstall block: copied byte for byte]
//   [end marker: id 32639, kind 2, size 0]
//
//   file record:     [u16 n][n bytes directory][u16 m][m bytes name][u8 UninstallOptions]
//   ShortcutRecord:  [u8 depth][counted linkFolder][counted savedFolder][counted fileName]
//   counted string:  [u16 length][bytes, no terminator]

enum UninstallChunkId : uint16_t {
  UninstallFileList = 4661,
  UninstallShortcutList = 4662,
  UninstallRegistryKeys = 4663,  // inside uninstall blocks: u32 count, [u32 root, counted key path]
};

constexpr ChunkHeader UninstallEndMarker = {ChunkDataStream, ChunkKind::EndMarker, 0};

namespace UninstallOptions {
enum : uint8_t {
  SharedFile = 0x1,
  Font = 0x2,
  SelfRegistering = 0x4,
  CompareExisting = 0x8,
};
}

// Our own chunk in every uninstall block, added by the builder: the facts of the product that a
// group belongs to, so that a second product on the same uninstaller brings its own. Versioned:
// a reader takes the fields of the versions it knows and passes over what a later one appends.
//
//   [UninstallProductHeader][counted displayName][counted dirRegKey][counted dirRegValue]
//   [counted dirIniFile][counted dirIniSection][counted dirIniKey]
//   [u16 textCount][textCount counted texts: the uninstaller's texts in the package's language]
constexpr uint16_t UninstallProductChunk = 4670;
constexpr uint16_t UninstallProductVersion = 1;

struct UninstallProductHeader {
  uint16_t version;        // UninstallProductVersion of the writer
  uint16_t settingsFlags;  // the package's SettingsFlags
  uint32_t dirRegRoot;     // RegistryRoot index, as in the settings record
};
static_assert(sizeof(UninstallProductHeader) == 8, "UninstallProductHeader");
static_assert(offsetof(UninstallProductHeader, settingsFlags) == 2, "UninstallProductHeader");
static_assert(offsetof(UninstallProductHeader, dirRegRoot) == 4, "UninstallProductHeader");

// Our own chunk in every group, written by the installer after the file and shortcut lists and
// before the block: the path at which it placed the uninstaller. Relative records count from the
// uninstaller's folder, so the uninstaller compares this path with its own to refuse a copy (or a
// moved folder), also when no uninstall entry exists. A reader takes the path and passes over
// what a later writer may append after it; a reader that does not know the chunk passes over
// it as over any block chunk.
//
//   [counted uninstallerPath]
constexpr uint16_t UninstallerPathChunk = 4671;

// The kinds of record in a group of uninstall data, each the chunk of one id above: the one list
// of them. Wherever kinds are handled apart (the installer's writer, the uninstaller's reader,
// checks, removal and progress steps, the builder's manifest and dump), a switch over this enum
// without a default handles each, so that the build names every place a new kind must be
// handled (switch warnings are errors). Listed in the order in which the uninstaller checks them.
enum UninstallRecordKind : uint8_t {
  RecordFiles,            // chunk 4661, the installer's
  RecordShortcuts,        // chunk 4662, the installer's
  RecordRegistryKeys,     // chunk 4663 in the block, the vendor's
  RecordProduct,          // chunk 4670 in the block, the builder's
  RecordUninstallerPath,  // chunk 4671, the installer's
};
constexpr int UninstallRecordKindCount = RecordUninstallerPath + 1;

constexpr uint16_t ChunkIdOf(UninstallRecordKind kind) {
  switch (kind) {
    case RecordFiles: return UninstallFileList;
    case RecordShortcuts: return UninstallShortcutList;
    case RecordRegistryKeys: return UninstallRegistryKeys;
    case RecordProduct: return UninstallProductChunk;
    case RecordUninstallerPath: return UninstallerPathChunk;
  }
  return 0;
}
// A kind added after the last one without a new count would be left out of every walk over them.
static_assert(ChunkIdOf(UninstallRecordKind(UninstallRecordKindCount)) == 0, "UninstallRecordKindCount");

// The kind of a chunk of uninstall data; false for a chunk of no kind (a vendor's, opaque to us).
inline bool RecordKindOf(uint16_t id, UninstallRecordKind* kind) {
  for (int k = 0; k < UninstallRecordKindCount; k++) {
    if (ChunkIdOf(UninstallRecordKind(k)) != id) continue;
    *kind = UninstallRecordKind(k);
    return true;
  }
  return false;
}

#pragma pack(pop)
