#include "wizard/page_base.h"

#include "package/store.h"
#include "package/text_slots.h"
#include "package/texts.h"
#include "state/wizard_state.h"
#include "wizard/button_bar.h"
#include "wizard/colours.h"
#include "wizard/control_factory.h"
#include "wizard/layout_scale.h"
#include "wizard/page_manager.h"
#include "wizard/rich_text_markup.h"
#include "wizard/rich_text_notify.h"
#include "wizard/whole_characters.h"

static const int CaptionCapacity = 1024;

static void OnInitDialog(HWND page) {
  const PageTemplate* layoutPage = CurrentPageTemplate();
  g_wizard.pageWindow = page;
  if (!layoutPage) return;
  const LayoutRecord* layout = g_package.layout;
  g_wizard.pageBrush = CreateColourBrush(layoutPage->pageColour, COLOR_BTNFACE);
  g_wizard.editBrush = CreateColourBrush(layoutPage->editColour, COLOR_WINDOW);
  const ControlTemplate* controls =
      (const ControlTemplate*)((const uint8_t*)layoutPage + layoutPage->bodyControlOffset);
  CreateControls(page, layoutPage->bodyControlCount, controls, layoutPage->pageColour, layoutPage->editColour);
  PlaceScaled(page, layoutPage->sideWidth, layoutPage->headerHeight, layout->frameWidth,
              layout->frameHeight - layout->barHeight);
}

// Static texts, buttons and dialogs take the page colour; edit boxes the edit colour.
static INT_PTR OnColourMessage(UINT message, HDC dc) {
  const PageTemplate* page = CurrentPageTemplate();
  if (!page) return FALSE;
  bool edit = message == WM_CTLCOLOREDIT;
  COLORREF back = edit ? page->editColour : page->pageColour;
  if (back == ColourNotGiven && page->pageTextColour == ColourNotGiven) return FALSE;
  return AnswerColours(dc, page->pageTextColour, back, edit ? g_wizard.editBrush : g_wizard.pageBrush);
}

INT_PTR CALLBACK PageBaseProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(page); return TRUE;
    case WM_CTLCOLOREDIT: return OnColourMessage(message, (HDC)wParam);
    case WM_NCDESTROY:
      DeleteBrush(&g_wizard.pageBrush);
      DeleteBrush(&g_wizard.editBrush);
      g_wizard.pageWindow = nullptr;
      break;
    default:
      if (IsColourMessage(message)) return OnColourMessage(message, (HDC)wParam);
      break;
  }
  return HandleRichTextNotify(page, message, wParam, lParam);
}

void BuildPageCaption(char* out, size_t capacity, const char* caption, const char* title, unsigned codePage) {
  if (capacity == 0) return;
  out[0] = 0;
  AppendWholeCharacters(out, capacity, caption, codePage);
  AppendWholeCharacters(out, capacity, " - ", codePage);
  AppendWholeCharacters(out, capacity, title, codePage);
}

// The background window always shows the caption; a page title goes into the frame's caption
// (full screen) or after the caption in the background window's (windowed), as the package asks.
static void SetWindowTitles(const char* title) {
  const char* caption = GetText(Text::Caption);
  HWND background = (HWND)g_wizard.backgroundWindow;
  SetWindowTextA(background, caption);
  if (!title[0]) return;
  bool titleInCaption =
      (g_language.set->settings->moreSettingsFlags & MoreSettingsFlags::PageTitleInCaption) != 0;
  if (g_package.layout->flags & LayoutFlags::FullScreen) {
    SetWindowTextA((HWND)g_wizard.wizardFrame, titleInCaption ? title : caption);
  } else if (titleInCaption) {
    char text[CaptionCapacity];
    BuildPageCaption(text, sizeof text, caption, title, CP_ACP);
    SetWindowTextA(background, text);
  }
}

void SetupPage(HWND page, unsigned mask) {
  int kind = g_wizard.currentPageKind;
  g_wizard.pageWindow = page;
  SetWindowTitles(GetText(kind, 0));
  for (int k = 0; k < 4; ++k) {
    HWND control = GetDlgItem(page, IdText0 + k);
    if (control) RenderMarkup(control, GetText(kind, k + 2));
  }
  ResetButtonCaptions();
  if (g_package.previewMode) mask |= ButtonMask::CancelWithoutAsking;
  if (!HasPageBefore()) mask &= ~ButtonMask::Back;
  EnableButtons(mask);
}

INT_PTR ConsumeCommand(HWND page) {
  SetWindowLongPtrA(page, DWLP_MSGRESULT, 1);
  return TRUE;
}
