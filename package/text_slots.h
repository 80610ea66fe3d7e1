// Named places of the text table that the program reads by name: the messages of section 7 (whose
// indexes double as run result codes, state/run_result.h), the button captions of section 8 and
// the few page texts that other subsystems read. A page's own texts stay (kind, index).
#pragma once

#include "package/format.h"
#include "package/texts.h"

struct TextSlot {
  int section;
  int index;
};

inline const char* GetText(TextSlot slot) { return GetText(slot.section, slot.index); }

namespace Text {
constexpr TextSlot None = {-1, 0};  // no section: its text is always ""
constexpr TextSlot Caption = {SectionMessages, 0};  // message boxes, the background, the wizard
constexpr TextSlot BrowseTitle = {SectionMessages, 1};
constexpr TextSlot Checking = {SectionMessages, 4};
constexpr TextSlot CreateFolderQuestion = {SectionMessages, 6};
constexpr TextSlot OverwriteReadOnlyQuestion = {SectionMessages, 7};
constexpr TextSlot FileInUse = {SectionMessages, 10};
constexpr TextSlot ShortOfSpaceQuestion = {SectionMessages, 11};
constexpr TextSlot CancelInstallQuestion = {SectionMessages, 13};  // progress page, disk prompt
constexpr TextSlot CancelWizardQuestion = {SectionMessages, 14};   // the other pages
constexpr TextSlot NotCompleted = {SectionMessages, 15};
constexpr TextSlot InsertDisk = {SectionMessages, 28};             // one %d: the disk number
constexpr TextSlot NewerVersionQuestion = {SectionMessages, 29};   // one %s
constexpr TextSlot OtherLanguageQuestion = {SectionMessages, 30};  // one %s
constexpr TextSlot IncompletePackage = {SectionMessages, 31};
constexpr TextSlot DataErrorQuestion = {SectionMessages, 32};      // one %s

constexpr TextSlot ButtonBack = {SectionButtons, 0};
constexpr TextSlot ButtonNext = {SectionButtons, 1};
constexpr TextSlot ButtonExit = {SectionButtons, 2};
constexpr TextSlot ButtonStart = {SectionButtons, 3};
constexpr TextSlot ButtonCancel = {SectionButtons, 5};
constexpr TextSlot ButtonRestart = {SectionButtons, 6};

constexpr TextSlot ProgressFileLabel = {PageProgress, 2};  // empty: the current file is not shown
constexpr TextSlot RestartQuestion = {PageEnd, 8};         // the restart dialog's text
constexpr TextSlot EndPageRestart = {PageEnd, 9};          // not empty: the end page asks for a restart
}  // namespace Text
