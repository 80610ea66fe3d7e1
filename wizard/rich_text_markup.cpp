#include "wizard/rich_text_markup.h"

#include <richedit.h>

#include "common/text.h"
#include "package/store.h"
#include "state/run_log.h"
#include "state/wizard_state.h"
#include "wizard/link_registry.h"
#include "wizard/markup_parser.h"

namespace {

static_assert(sizeof(CHARFORMATA) == 60, "CHARFORMATA as the rich-text control reads it");

// By tag-table entry: the character-format bit, which for the effects is also the effect bit;
// the colour of the colour entries.
struct TagFormat {
  DWORD mask;
  COLORREF colour;
};
const TagFormat kTagFormats[MarkupTagCount] = {
    {CFM_BOLD, 0},          {CFM_ITALIC, 0},          {CFM_UNDERLINE, 0},   {CFM_STRIKEOUT, 0},
    {CFM_LINK, 0},          {CFM_SIZE, 0},            {CFM_COLOR, RGB(0, 0, 0)}, {CFM_COLOR, RGB(255, 255, 255)},
    {CFM_COLOR, RGB(255, 0, 0)}, {CFM_COLOR, RGB(0, 255, 0)}, {CFM_COLOR, RGB(0, 0, 255)},
};

constexpr int TwipsPerPoint = 20;

bool IsRichText(HWND control) {
  char name[16] = "";
  GetClassNameA(control, name, sizeof name);
  return TextsEqualNoCase(name, "RichEdit20A") || TextsEqualNoCase(name, "RICHEDIT");
}

// The text colour of the current page's template for a control of the header pane or of the page
// window; none for other parents, without a template, or when the template gives none.
bool FindBaseColour(HWND control, COLORREF* colour) {
  int kind = g_wizard.currentPageKind;
  if (kind < 0 || kind >= PageKindCount || !g_package.pageTemplates[kind]) return false;
  const PageTemplate* page = g_package.pageTemplates[kind];
  HWND parent = GetParent(control);
  uint32_t given = ColourNotGiven;
  if (parent && parent == (HWND)g_wizard.headerPane) given = page->headerTextColour;
  else if (parent && parent == (HWND)g_wizard.pageWindow) given = page->pageTextColour;
  if (given == ColourNotGiven) return false;
  *colour = given;
  return true;
}

void FormatRange(HWND control, LONG start, LONG end, CHARFORMATA* format) {
  format->cbSize = sizeof *format;
  CHARRANGE range = {start, end};
  SendMessageA(control, EM_EXSETSEL, 0, (LPARAM)&range);
  SendMessageA(control, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)format);
}

void ApplyRun(HWND control, const MarkupRun& run) {
  CHARFORMATA format = {};
  const TagFormat& tag = kTagFormats[run.tag];
  format.dwMask = tag.mask;
  if (tag.mask == CFM_COLOR) format.crTextColor = tag.colour;
  else if (tag.mask == CFM_SIZE) format.yHeight = run.size * TwipsPerPoint;
  else format.dwEffects = tag.mask;
  FormatRange(control, run.start, run.end, &format);
}

// The base colour first, then the runs in the order their tags closed, so that an enclosing
// colour wins over the one it encloses. withLinks false leaves out the link runs.
void ApplyFormats(HWND control, const Markup& markup, bool hasBase, COLORREF base, bool withLinks) {
  // Selecting ranges must not reach the label's selection handler.
  LRESULT mask = SendMessageA(control, EM_GETEVENTMASK, 0, 0);
  if (mask & ENM_SELCHANGE) SendMessageA(control, EM_SETEVENTMASK, 0, mask & ~ENM_SELCHANGE);
  if (hasBase) {
    CHARFORMATA format = {};
    format.dwMask = CFM_COLOR;
    format.crTextColor = base;
    FormatRange(control, 0, 0x7FFFFFFF, &format);
  }
  for (int32_t i = 0; i < markup.runCount; i++) {
    if (withLinks || markup.runs[i].tag != TagLink) ApplyRun(control, markup.runs[i]);
  }
  if (mask & ENM_SELCHANGE) SendMessageA(control, EM_SETEVENTMASK, 0, mask);
}

// A read-only text that neither scrolls nor has links is a pure label: disabled, it takes neither
// the focus nor the mouse (the subclass still paints it in its normal colours).
bool IsPureLabel(HWND control) {
  LONG style = GetWindowLongA(control, GWL_STYLE);
  return (style & ES_READONLY) && !(style & (WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL));
}

bool HasLinkRun(const Markup& markup) {
  for (int32_t i = 0; i < markup.runCount; i++)
    if (markup.runs[i].tag == TagLink) return true;
  return false;
}

}  // namespace

int RenderMarkup(HWND control, const char* text) {
  if (!control) return 0;
  Markup markup;
  if (ParseMarkup(text, &markup) != 0) {
    LogLine("Not enough memory to format a text: it is shown as written");
    SetWindowTextA(control, text ? text : "");
    return 0;
  }
  SetWindowTextA(control, markup.plain);
  if (!IsRichText(control)) {
    FreeMarkup(&markup);
    return 0;
  }
  // Registered before the formats go on: a control the full registry refuses gets no link runs,
  // so that a click never opens the visible text in place of the target it hides.
  bool linked = markup.linkCount > 0 && RegisterLinks(control, TakeLinks(&markup)) == 0;
  bool refused = markup.linkCount > 0 && !linked;
  if (refused)
    LogLine("The links of a text could not be kept (more than 50 controls with links, or no memory): "
            "they are shown as plain text");
  COLORREF base = 0;
  bool hasBase = FindBaseColour(control, &base);
  if (markup.runCount > 0 || hasBase) ApplyFormats(control, markup, hasBase, base, !refused);
  // Nothing selected, and the caret at the start rather than where the text or the last format
  // ended: the control shows the text from its first line (a licence opened at its end would
  // hide its heading).
  SendMessageA(control, EM_SETSEL, 0, 0);
  // A link without a target of its own opens its visible text: it needs the clicks as much as a
  // registered one does.
  if (linked || (!refused && HasLinkRun(markup))) EnableWindow(control, TRUE);
  else if (IsPureLabel(control)) EnableWindow(control, FALSE);
  FreeMarkup(&markup);
  return 0;
}
