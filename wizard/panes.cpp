#include "wizard/panes.h"

#include <string.h>

#include "common/text.h"
#include "package/store.h"
#include "package/texts.h"
#include "state/wizard_state.h"
#include "wizard/colours.h"
#include "wizard/control_factory.h"
#include "wizard/layout_scale.h"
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

// Places and shows a pane from (left, 0) to (right, bottom) of the frame, or hides it when its
// size is 0.
static void PlacePane(HWND pane, int size, int left, int right, int bottom) {
  if (size == 0) {
    ShowWindow(pane, SW_HIDE);
    return;
  }
  PlaceScaled(pane, left, 0, right, bottom);
  ShowWindow(pane, SW_SHOW);
  UpdateWindow(pane);
  InvalidateRect(pane, NULL, TRUE);  // painted anew, background included: colours and images change
}

// The header's controls of the page before go; the new page's are made from its template.
static void DestroyChildren(HWND window) {
  HWND child = GetWindow(window, GW_CHILD);
  while (child) {
    HWND next = GetWindow(child, GW_HWNDNEXT);
    DestroyWindow(child);
    child = next;
  }
}

static void FillHeaderPane(HWND pane, const PageTemplate* page) {
  const ControlTemplate* controls =
      (const ControlTemplate*)((const uint8_t*)page + page->headerControlOffset);
  CreateControls(pane, page->headerControlCount, controls, page->headerColour, ColourNotGiven);
  int kind = g_wizard.currentPageKind;
  RenderHeaderTitle(pane, GetText(kind, 0));
  RenderMarkup(GetDlgItem(pane, IdPageSubtitle), GetText(kind, 1));
}

void ShowPanes(const PageTemplate* page) {
  static const PageTemplate none = {};
  if (!page) page = &none;
  const LayoutRecord* layout = g_package.layout;
  HWND header = (HWND)g_wizard.headerPane;
  HWND side = (HWND)g_wizard.sidePane;
  DeleteBrush(&g_wizard.headerBrush);
  DeleteBrush(&g_wizard.sideBrush);
  if (header) {
    DestroyChildren(header);
    if (page->headerHeight != 0) {
      g_wizard.headerBrush = CreateColourBrush(page->headerColour, COLOR_BTNFACE);
      FillHeaderPane(header, page);
    }
    PlacePane(header, page->headerHeight, page->sideWidth, layout->frameWidth, page->headerHeight);
  }
  if (side) {
    if (page->sideWidth != 0) g_wizard.sideBrush = CreateColourBrush(page->sideColour, COLOR_BTNFACE);
    PlacePane(side, page->sideWidth, 0, page->sideWidth, layout->frameHeight - layout->barHeight);
  }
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

// The pane's image and its etched separator, by the current page's template.
static void OnPaint(HWND pane, bool header) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(pane, &paint);
  const PageTemplate* page = CurrentPageTemplate();
  if (page) {
    uint32_t flags = page->pageFlags;
    RECT client, separator, imageRect = {};
    GetClientRect(pane, &client);
    separator = client;
    if (header)
      separator.top = client.bottom - ScaledLine(2);
    else
      separator.left = client.right - ScaledLine(2);
    const BITMAPINFO* image = PageImage(header ? page->headerImage : page->sideImage);
    if (image) {
      int width = Scaled(image->bmiHeader.biWidth), height = Scaled(image->bmiHeader.biHeight);
      imageRect = header ? HeaderImageRect(client, width, height, flags) : SideImageRect(client, width, height, flags);
    }
    bool line = (flags & (header ? PageFlags::HeaderSeparator : PageFlags::SideSeparator)) != 0;
    bool framed = (flags & (header ? PageFlags::HeaderImageFramed : PageFlags::SideImageFramed)) != 0;
    if (image || line)
      DrawPageImage(dc, image, image ? &imageRect : nullptr, line ? &separator : nullptr,
                    header ? page->headerColour : page->sideColour, framed);
  }
  EndPaint(pane, &paint);
}

// The pane's colours when its template gives any; the side pane has no text colour of its own.
static INT_PTR OnColourMessage(HDC dc, bool header, void* brush) {
  const PageTemplate* page = CurrentPageTemplate();
  if (!page) return FALSE;
  COLORREF colour = header ? page->headerColour : page->sideColour;
  COLORREF text = header ? page->headerTextColour : ColourNotGiven;
  if (colour == ColourNotGiven && text == ColourNotGiven) return FALSE;
  return AnswerColours(dc, text, colour, brush);
}

// What the two panes share; header tells which one this is.
static INT_PTR PaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam, bool header) {
  void** handle = header ? &g_wizard.headerPane : &g_wizard.sidePane;
  void** brush = header ? &g_wizard.headerBrush : &g_wizard.sideBrush;
  switch (message) {
    case WM_INITDIALOG:
      *handle = pane;
      ShowWindow(pane, SW_HIDE);
      return TRUE;
    case WM_PAINT: OnPaint(pane, header); return TRUE;
    case WM_NCDESTROY:
      DeleteBrush(brush);
      *handle = nullptr;
      break;
    default:
      if (IsColourMessage(message)) return OnColourMessage((HDC)wParam, header, *brush);
      break;
  }
  return HandleRichTextNotify(pane, message, wParam, lParam);
}

INT_PTR CALLBACK HeaderPaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  return PaneProc(pane, message, wParam, lParam, true);
}

INT_PTR CALLBACK SidePaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  return PaneProc(pane, message, wParam, lParam, false);
}
