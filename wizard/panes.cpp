#include "wizard/panes.h"

#include <string.h>

#include "common/text.h"
#include "package/store.h"
#include "package/texts.h"
#include "state/wizard_state.h"
#include "wizard/colours.h"
#include "wizard/control_factory.h"
#include "wizard/page_image.h"
#include "wizard/page_manager.h"
#include "wizard/rich_text_markup.h"
#include "wizard/rich_text_notify.h"
#include "wizard/whole_characters.h"

// The header title is bold unless it starts with markup of its own.
static void RenderHeaderTitle(HWND pane, const char* title) {
  char text[1024];
  if (title[0] == '<') {
    RenderMarkup(GetDlgItem(pane, IdPageTitle), title);
    return;
  }
  CopyText(text, sizeof text, "<b>");
  AppendWholeCharacters(text, sizeof text, title, CP_ACP);
  AppendText(text, sizeof text, "</b>");
  RenderMarkup(GetDlgItem(pane, IdPageTitle), text);
}

static void ShowHeaderPane(HWND pane, const PageTemplate* page) {
  const LayoutRecord* layout = g_package.layout;
  g_wizard.headerBrush = CreateColourBrush(page->headerColour, COLOR_BTNFACE);
  const ControlTemplate* controls =
      (const ControlTemplate*)((const uint8_t*)page + page->headerControlOffset);
  CreateControls(pane, page->headerControlCount, controls, page->headerColour, ColourNotGiven);
  int kind = g_wizard.currentPageKind;
  RenderHeaderTitle(pane, GetText(kind, 0));
  RenderMarkup(GetDlgItem(pane, IdPageSubtitle), GetText(kind, 1));
  SetWindowPos(pane, NULL, page->sideWidth, 0, layout->frameWidth - page->sideWidth, page->headerHeight,
               SWP_NOZORDER);
  ShowWindow(pane, SW_SHOW);
  UpdateWindow(pane);
}

static void ShowSidePane(HWND pane, const PageTemplate* page) {
  const LayoutRecord* layout = g_package.layout;
  g_wizard.sideBrush = CreateColourBrush(page->sideColour, COLOR_BTNFACE);
  SetWindowPos(pane, NULL, 0, 0, page->sideWidth, layout->frameHeight - layout->barHeight, SWP_NOZORDER);
  ShowWindow(pane, SW_SHOW);
  UpdateWindow(pane);
}

void ShowPanes(const PageTemplate* page) {
  HWND header = (HWND)g_wizard.headerPane;
  HWND side = (HWND)g_wizard.sidePane;
  DeleteBrush(&g_wizard.headerBrush);
  DeleteBrush(&g_wizard.sideBrush);
  if (header) {
    DestroyChildren(header);
    if (page && page->headerHeight != 0)
      ShowHeaderPane(header, page);
    else
      ShowWindow(header, SW_HIDE);
  }
  if (side) {
    if (page && page->sideWidth != 0)
      ShowSidePane(side, page);
    else
      ShowWindow(side, SW_HIDE);
  }
  // Both are painted anew, background included: the new page may have other colours and images.
  if (header && IsWindowVisible(header)) InvalidateRect(header, NULL, TRUE);
  if (side && IsWindowVisible(side)) InvalidateRect(side, NULL, TRUE);
}

// Image number of the page image list (from 1), or null when the list does not hold it.
static const BITMAPINFO* PageImage(uint32_t number) {
  const uint8_t* list = (const uint8_t*)g_package.pageImages;
  if (!list || number == 0 || number > g_package.pageImages->count) return nullptr;
  uint32_t offset;
  memcpy(&offset, list + 4 * number, sizeof offset);  // checked against the chunk at load time
  return (const BITMAPINFO*)(list + offset);
}

RECT HeaderImageRect(const RECT& client, int width, int height, uint32_t pageFlags) {
  bool inset = (pageFlags & PageFlags::HeaderImageInset) != 0;
  int top = inset ? (client.bottom - height) / 2 : 0;
  int margin = inset && top > 0 ? top : 0;
  int left = (pageFlags & PageFlags::HeaderImageRight) ? client.right - width - margin : margin;
  return RECT{left, top, left + width, top + height};
}

RECT SideImageRect(const RECT& client, int width, int height, uint32_t pageFlags) {
  if (pageFlags & PageFlags::SideImageCentred) {
    int left = (client.right - width) / 2;
    int top = (client.bottom - height) / 2;
    return RECT{left, top, left + width, top + height};
  }
  return RECT{0, 0, width < client.right ? width : client.right, height < client.bottom ? height : client.bottom};
}

// The pane's image and its etched separator. separator: the line's rectangle, or null.
static void PaintPane(HWND pane, const BITMAPINFO* image, const RECT* imageRect, const RECT* separator,
                      COLORREF colour, bool framed) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(pane, &paint);
  if (image || separator) DrawPageImage(dc, image, image ? imageRect : nullptr, separator, colour, framed);
  EndPaint(pane, &paint);
}

static void OnHeaderPaint(HWND pane) {
  const PageTemplate* page = CurrentPageTemplate();
  RECT client, separator, imageRect = {};
  GetClientRect(pane, &client);
  separator = client;
  separator.top = client.bottom - 2;
  const BITMAPINFO* image = page ? PageImage(page->headerImage) : nullptr;
  if (image) imageRect = HeaderImageRect(client, image->bmiHeader.biWidth, image->bmiHeader.biHeight, page->pageFlags);
  bool line = page && (page->pageFlags & PageFlags::HeaderSeparator);
  PaintPane(pane, image, &imageRect, line ? &separator : nullptr, page ? page->headerColour : ColourNotGiven,
            page && (page->pageFlags & PageFlags::HeaderImageFramed));
}

static void OnSidePaint(HWND pane) {
  const PageTemplate* page = CurrentPageTemplate();
  RECT client, separator, imageRect = {};
  GetClientRect(pane, &client);
  separator = client;
  separator.left = client.right - 2;
  const BITMAPINFO* image = page ? PageImage(page->sideImage) : nullptr;
  if (image) imageRect = SideImageRect(client, image->bmiHeader.biWidth, image->bmiHeader.biHeight, page->pageFlags);
  bool line = page && (page->pageFlags & PageFlags::SideSeparator);
  PaintPane(pane, image, &imageRect, line ? &separator : nullptr, page ? page->sideColour : ColourNotGiven,
            page && (page->pageFlags & PageFlags::SideImageFramed));
}

INT_PTR CALLBACK HeaderPaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  const PageTemplate* page;
  switch (message) {
    case WM_INITDIALOG:
      g_wizard.headerPane = pane;
      ShowWindow(pane, SW_HIDE);
      return TRUE;
    case WM_PAINT: OnHeaderPaint(pane); return TRUE;
    case WM_NCDESTROY:
      DeleteBrush(&g_wizard.headerBrush);
      g_wizard.headerPane = nullptr;
      break;
    default:
      page = CurrentPageTemplate();
      if (IsColourMessage(message) && page &&
          (page->headerColour != ColourNotGiven || page->headerTextColour != ColourNotGiven))
        return AnswerColours((HDC)wParam, page->headerTextColour, page->headerColour, g_wizard.headerBrush);
      break;
  }
  return HandleRichTextNotify(pane, message, wParam, lParam);
}

INT_PTR CALLBACK SidePaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  const PageTemplate* page;
  switch (message) {
    case WM_INITDIALOG:
      g_wizard.sidePane = pane;
      ShowWindow(pane, SW_HIDE);
      return TRUE;
    case WM_PAINT: OnSidePaint(pane); return TRUE;
    case WM_NCDESTROY:
      DeleteBrush(&g_wizard.sideBrush);
      g_wizard.sidePane = nullptr;
      break;
    default:
      page = CurrentPageTemplate();
      if (IsColourMessage(message) && page && page->sideColour != ColourNotGiven)
        return AnswerColours((HDC)wParam, ColourNotGiven, page->sideColour, g_wizard.sideBrush);
      break;
  }
  return HandleRichTextNotify(pane, message, wParam, lParam);
}
