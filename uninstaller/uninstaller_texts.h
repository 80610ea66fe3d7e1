// The uninstaller's texts. The builder writes them into each product chunk in the package's
// language (these English texts unless the manifest gives others); the uninstaller falls back on
// them for a text a product lacks, and when the data is too damaged to name a product at all.
// Every text is filled with two arguments: the display name, then the detail its comment names.
#pragma once
#include <stdint.h>

enum UninstallerText : uint32_t {
  TextCaption = 0,          // every window and message box: "%s Uninstall"
  TextConfirm = 1,          // "Remove %s and all of its components?"
  TextRemoving = 2,         // the progress window's line above the current file
  TextRemoved = 3,          // final message
  TextRemovedRestart = 4,   // final message when files wait for the restart
  TextFailed = 5,           // final message; then the first thing that could not be removed
  TextDamaged = 6,          // then what is wrong with the data
  TextAlreadyRunning = 7,   // another removal runs (quiet second start: log only)
  UninstallerTextCount = 8,
};

extern const char* const DefaultUninstallerTexts[UninstallerTextCount];
// The manifest's names of the texts, in index order ("caption", "confirm", ...).
extern const char* const UninstallerTextNames[UninstallerTextCount];
