#include "wizard/rich_text_notify.h"

#include <richedit.h>

#include "common/text.h"
#include "places/path_macros.h"
#include "shell/documents.h"
#include "wizard/link_registry.h"

namespace {

constexpr uint32_t LinkTextCapacity = 500;
constexpr int RichTextClassPrefix = 8;  // "RichEdit": both rich-text classes begin with it

bool IsRichTextSender(HWND sender) {
  char name[RichTextClassPrefix + 1] = "";
  GetClassNameA(sender, name, sizeof name);
  return TextsEqualNoCase(name, "RichEdit");
}

// Only label-like controls ask for selection changes: whatever the user selects goes at once.
INT_PTR OnSelectionChange(HWND control) {
  SendMessageA(control, EM_SETSEL, (WPARAM)-1, 0);
  SendMessageA(control, EM_HIDESELECTION, TRUE, 0);
  return 0;
}

// The visible text of a link the control found by itself (a web address), at most capacity - 1
// characters; false when it gives no text.
bool ReadLinkText(HWND control, CHARRANGE range, char* text, uint32_t capacity) {
  text[0] = 0;
  if (range.cpMin < 0) return false;
  LONG longest = (LONG)capacity - 1;
  if (range.cpMax < range.cpMin || range.cpMax - range.cpMin > longest) range.cpMax = range.cpMin + longest;
  TEXTRANGEA request = {range, text};
  SendMessageA(control, EM_GETTEXTRANGE, 0, (LPARAM)&request);
  text[capacity - 1] = 0;
  return text[0] != 0;
}

// The extension that finds the program for a target the shell cannot open by itself: its own
// four-character one, else that of a web page.
const char* ExtensionOf(const char* target) {
  size_t length = TextLength(target);
  if (length >= 4 && target[length - 4] == '.') return target + length - 4;
  return ".htm";
}

// A click (the button going up) on a link opens its target, path macros expanded; a link without
// a target of its own opens its visible text.
INT_PTR OnLinkClick(const ENLINK& link) {
  if (link.msg != WM_LBUTTONUP) return 0;
  HWND control = link.nmhdr.hwndFrom;
  char target[LinkTextCapacity];
  const char* registered = FindLink(control, link.chrg.cpMin);
  if (registered) ExpandPathMacros(target, registered, sizeof target);
  else if (!ReadLinkText(control, link.chrg, target, sizeof target)) return 0;
  OpenDocument(target, ExtensionOf(target));
  return 0;
}

}  // namespace

INT_PTR HandleRichTextNotify(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)window;
  (void)wParam;
  if (message != WM_NOTIFY || !lParam) return 0;
  const NMHDR* header = (const NMHDR*)lParam;
  if (!header->hwndFrom || (header->code != EN_SELCHANGE && header->code != EN_LINK)) return 0;
  if (!IsRichTextSender(header->hwndFrom)) return 0;
  if (header->code == EN_SELCHANGE) return OnSelectionChange(header->hwndFrom);
  return OnLinkClick(*(const ENLINK*)lParam);
}
