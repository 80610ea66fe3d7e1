// The control factory: classes by kind, places and the fill size, only the counted templates, the
// frame font, the rich-text set-up (backgrounds, event masks, link detection by library), and the
// subclass that keeps labels from the focus and paints disabled ones as enabled.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/win/wizard_controls_support.h"
#include "wizard/rich_text_control.h"

TEST_F(WizardControlsTest, ClassesByKindPlacesAndTheFillSize) {
  const ControlTemplate templates[] = {
      Control(ControlStatic, 10, WS_CHILD | WS_VISIBLE, 1, 2, 51, 22),
      Control(ControlEdit, 11, WS_CHILD | WS_VISIBLE, 3, 30, 103, 50),
      Control(ControlPushButton, 12, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 321, 13, 396, 36),
      Control(ControlCheckBox, 13, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 5, 60, 205, 80),
      Control(ControlRadioButton, 14, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 5, 90, 205, 110),
      Control(ControlGroupBox, 15, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 120, 300, 200),
      Control(ControlProgressBar, 16, WS_CHILD | WS_VISIBLE, 10, 210, 310, 230),
      Control(ControlRichText, 17, LabelStyle, 8, 8, ControlFill, ControlFill),
      Control(7, 18, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10),  // a kind the wizard does not know
      Control(ControlRichText, 19, LabelStyle, 100, 40, ControlFill, 0),  // fill wherever it starts
  };
  Create(templates);
  struct Expected {
    int id;
    const char* className;
    RECT place;
  } expected[] = {
      {10, "Static", {1, 2, 51, 22}},
      {11, "Edit", {3, 30, 103, 50}},
      {12, "Button", {321, 13, 396, 36}},
      {13, "Button", {5, 60, 205, 80}},
      {14, "Button", {5, 90, 205, 110}},
      {15, "Button", {0, 120, 300, 200}},
      {16, "msctls_progress32", {10, 210, 310, 230}},
      // 8 pixels free left and right, 2 above the button bar: 474 × 290.
      {17, "RichEdit20A", {8, 8, 8 + 474, 8 + 290}},
      {19, "RichEdit20A", {100, 40, 100 + 474, 40 + 290}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.id);
    HWND control = Item(e.id);
    ASSERT_TRUE(control);
    EXPECT_STRCASEEQ(ClassOf(control).c_str(), e.className);
    RECT r = PlaceOf(control);
    EXPECT_EQ(r.left, e.place.left);
    EXPECT_EQ(r.top, e.place.top);
    EXPECT_EQ(r.right, e.place.right);
    EXPECT_EQ(r.bottom, e.place.bottom);
    EXPECT_EQ((DWORD)GetWindowLongA(control, GWL_STYLE) & (BS_DEFPUSHBUTTON | BS_AUTOCHECKBOX | ES_READONLY),
              (DWORD)templates[e.id - 10].style & (BS_DEFPUSHBUTTON | BS_AUTOCHECKBOX | ES_READONLY));
  }
  EXPECT_FALSE(Item(18));
}

TEST_F(WizardControlsTest, OnlyTheCountedTemplatesWithTheFrameFont) {
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  g_wizard.frameFont = font;
  // A page may carry more templates than its count covers, like the welcome page's header
  // controls with a header count of 0.
  const ControlTemplate templates[] = {
      Control(ControlStatic, 1000, WS_CHILD | WS_VISIBLE, 0, 0, 50, 20),
      Control(ControlRichText, 1001, LabelStyle, 0, 30, 50, 50),
      Control(ControlStatic, IdPageTitle, WS_CHILD | WS_VISIBLE, 0, 60, 50, 80),
      Control(ControlStatic, IdPageSubtitle, WS_CHILD | WS_VISIBLE, 0, 90, 50, 110),
  };
  Create(templates, ColourNotGiven, ColourNotGiven, 2);
  ASSERT_TRUE(Item(1000));
  ASSERT_TRUE(Item(1001));
  EXPECT_FALSE(Item(IdPageTitle));
  EXPECT_FALSE(Item(IdPageSubtitle));
  EXPECT_EQ((HFONT)SendMessageA(Item(1000), WM_GETFONT, 0, 0), font);

  // Without a frame font the controls keep the system's.
  g_wizard.frameFont = nullptr;
  CreateControls(parent_, 1, &templates[2], ColourNotGiven, ColourNotGiven);
  EXPECT_NE((HFONT)SendMessageA(Item(IdPageTitle), WM_GETFONT, 0, 0), font);
  DestroyWindow(Item(1000));
  DestroyWindow(Item(1001));
  DeleteObject(font);
}

TEST_F(WizardControlsTest, RichTextBackgroundsAndEventMasks) {
  const COLORREF page = RGB(250, 240, 230), edit = RGB(10, 20, 30);
  const ControlTemplate templates[] = {
      Control(ControlRichText, 1, LabelStyle, 0, 0, 100, 20),
      Control(ControlRichText, 2, ScrollingStyle, 0, 30, 100, 90, ControlFlags::OwnBackground),
  };
  Create(templates, page, edit);
  HWND label = Item(1), own = Item(2);
  EXPECT_EQ(BackgroundOf(label), page);
  EXPECT_EQ(BackgroundOf(own), edit);
  EXPECT_EQ(SendMessageA(label, EM_GETEVENTMASK, 0, 0), ENM_LINK | ENM_SELCHANGE);
  EXPECT_EQ(SendMessageA(own, EM_GETEVENTMASK, 0, 0), ENM_LINK);
  EXPECT_TRUE(SendMessageA(label, EM_GETAUTOURLDETECT, 0, 0));
  EXPECT_EQ(GetWindowLongPtrA(label, GWLP_WNDPROC), (LONG_PTR)RichTextSubclassProc);
  EXPECT_NE(GetWindowLongPtrA(label, GWLP_USERDATA), 0);
  DestroyWindow(label);
  DestroyWindow(own);

  // Colours not given: a label takes the system's button face, an own background stays as the
  // control has it.
  Create(templates);
  EXPECT_EQ(BackgroundOf(Item(1)), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(BackgroundOf(Item(2)), GetSysColor(COLOR_WINDOW));
}

TEST_F(WizardControlsTest, VersionOneLibraryGivesRicheditWithoutLinkDetection) {
  g_run.richEdit2Available = false;
  const ControlTemplate templates[] = {
      Control(ControlRichText, 1, LabelStyle, 0, 0, 100, 20),
      Control(ControlRichText, 2, ScrollingStyle, 0, 30, 100, 90, ControlFlags::OwnBackground),
  };
  Create(templates);
  ASSERT_TRUE(Item(1));
  EXPECT_STRCASEEQ(ClassOf(Item(1)).c_str(), "RICHEDIT");
  EXPECT_EQ(SendMessageA(Item(1), EM_GETEVENTMASK, 0, 0), ENM_SELCHANGE);
  EXPECT_EQ(SendMessageA(Item(2), EM_GETEVENTMASK, 0, 0), 0);
  EXPECT_FALSE(SendMessageA(Item(1), EM_GETAUTOURLDETECT, 0, 0));
}

namespace {

// The window that owns the caret of this thread: a control that took the focus made one.
HWND CaretOwner() {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetCurrentThreadId(), &info);
  return info.hwndCaret;
}

}  // namespace

TEST_F(WizardControlsTest, LabelLikeRichTextNeverTakesTheFocus) {
  const ControlTemplate templates[] = {
      Control(ControlRichText, 1, LabelStyle | WS_TABSTOP, 0, 0, 100, 20),
      Control(ControlRichText, 2, ScrollingStyle, 0, 30, 100, 90, ControlFlags::OwnBackground),
      Control(ControlEdit, 3, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 100, 100, 120),
  };
  Create(templates);
  SetForegroundWindow(parent_);
  SetFocus(Item(3));
  HWND editCaret = CaretOwner();
  ASSERT_EQ(editCaret, Item(3));  // the way of telling works here

  SetFocus(Item(1));
  EXPECT_NE(CaretOwner(), Item(1));
  SetFocus(Item(2));
  EXPECT_EQ(CaretOwner(), Item(2));
}

namespace {

// Stands between the subclass and the control's own procedure: records whether the control was
// enabled while its own procedure painted it.
WNDPROC g_richTextProc = NULL;
int g_paints = 0, g_paintsEnabled = 0;

LRESULT CALLBACK PaintProbe(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT || message == WM_ERASEBKGND) {
    g_paints++;
    if (IsWindowEnabled(control)) g_paintsEnabled++;
  }
  return CallWindowProcA(g_richTextProc, control, message, wParam, lParam);
}

}  // namespace

TEST_F(WizardControlsTest, DisabledRichTextIsPaintedAsEnabled) {
  const ControlTemplate templates[] = {Control(ControlRichText, 1, LabelStyle, 0, 0, 100, 20)};
  Create(templates, RGB(200, 0, 0));
  HWND label = Item(1);
  SetWindowTextA(label, "a label");
  g_richTextProc = (WNDPROC)SetWindowLongPtrA(label, GWLP_USERDATA, (LONG_PTR)PaintProbe);
  EnableWindow(label, FALSE);
  g_paints = g_paintsEnabled = 0;
  RedrawWindow(label, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_GT(g_paints, 0);
  EXPECT_EQ(g_paintsEnabled, g_paints);
  EXPECT_FALSE(IsWindowEnabled(label));
  EXPECT_FALSE(GetUpdateRect(label, NULL, FALSE));  // painted once, not again and again

  // An enabled control is painted as it is.
  EnableWindow(label, TRUE);
  g_paints = g_paintsEnabled = 0;
  RedrawWindow(label, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_GT(g_paints, 0);
  SetWindowLongPtrA(label, GWLP_USERDATA, (LONG_PTR)g_richTextProc);
}

TEST_F(WizardControlsTest, SubclassWithoutAPreviousProcedureAnswersZero) {
  EXPECT_EQ(RichTextSubclassProc(parent_, WM_GETTEXTLENGTH, 0, 0), 0);
}

// The program's own closing page: white, no panes, and one read-only rich-text label that fills
// the page 8 pixels in.
TEST_F(WizardControlsTest, ClosingPageBuildsItsFillingMessage) {
  const PageTemplate* page = ClosingPageTemplate();
  EXPECT_EQ(page->pageColour, RGB(255, 255, 255));
  EXPECT_EQ(page->editColour, RGB(255, 255, 255));
  EXPECT_EQ(page->pageTextColour, 0u);
  EXPECT_EQ(page->sideWidth, 0);
  EXPECT_EQ(page->headerHeight, 0);
  EXPECT_EQ(page->headerControlCount, 0);
  const ControlTemplate* message = (const ControlTemplate*)((const uint8_t*)page + page->bodyControlOffset);
  CreateControls(parent_, page->bodyControlCount, message, page->pageColour, page->editColour);
  HWND control = Item(IdClosingMessage);
  ASSERT_TRUE(control);
  EXPECT_STRCASEEQ(ClassOf(control).c_str(), "RichEdit20A");
  RECT r = PlaceOf(control);
  EXPECT_EQ(r.left, 8);
  EXPECT_EQ(r.top, 8);
  EXPECT_EQ(r.right - r.left, 474);
  EXPECT_EQ(r.bottom - r.top, 290);
  EXPECT_EQ(GetWindowLongA(control, GWL_STYLE) & (ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE),
            ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE);
  EXPECT_EQ(SendMessageA(control, EM_GETEVENTMASK, 0, 0), ENM_LINK | ENM_SELCHANGE);  // a label
  EXPECT_EQ(BackgroundOf(control), RGB(255, 255, 255));
}
