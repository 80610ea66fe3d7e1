// What the control factory and markup tests share: both rich-text libraries loaded, a visible
// parent window that passes notifications on as every wizard window does, and a layout record
// with one page template installed in the package store.
#pragma once
#include <windows.h>

#include <commctrl.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <string>

#include "package/store.h"
#include "state/run_state.h"
#include "state/wizard_state.h"
#include "wizard/control_factory.h"
#include "wizard/link_registry.h"
#include "wizard/rich_text_notify.h"

// Every wizard window ends in HandleRichTextNotify for the messages it does not handle.
inline LRESULT CALLBACK NotifyingParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) return HandleRichTextNotify(window, message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

// One control template, the fields in the record's order.
inline ControlTemplate Control(uint16_t kind, uint16_t id, uint32_t style, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, uint32_t controlFlags = 0, uint32_t exStyle = 0) {
  return ControlTemplate{kind, id, style, exStyle, controlFlags, left, top, right, bottom};
}

constexpr uint32_t LabelStyle = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY;
constexpr uint32_t ScrollingStyle = LabelStyle | WS_VSCROLL | WS_TABSTOP | ES_AUTOVSCROLL;
constexpr int TestPageKind = PageWelcome;

class WizardControlsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    LoadLibraryA("riched20.dll");
    LoadLibraryA("riched32.dll");
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSA parentClass = {};
    parentClass.lpfnWndProc = NotifyingParentProc;
    parentClass.hInstance = GetModuleHandleA(NULL);
    parentClass.lpszClassName = "TovikTestParent";
    RegisterClassA(&parentClass);
  }

  void SetUp() override {
    savedRun_ = g_run;
    savedWizard_ = g_wizard;
    savedPackage_ = g_package;
    g_run.instance = GetModuleHandleA(NULL);
    g_run.richEdit2Available = true;

    layout_ = LayoutRecord{};
    layout_.frameWidth = 490;
    layout_.frameHeight = 348;
    layout_.barHeight = 48;
    page_ = PageTemplate{};
    page_.pageColour = page_.pageTextColour = page_.editColour = ColourNotGiven;
    page_.sideColour = page_.headerColour = page_.headerTextColour = ColourNotGiven;
    g_package.layout = &layout_;
    for (const PageTemplate*& t : g_package.pageTemplates) t = nullptr;
    g_package.pageTemplates[TestPageKind] = &page_;
    ResetWizardState();
    g_wizard.currentPageKind = TestPageKind;

    parent_ = CreateWindowExA(0, "TovikTestParent", "page", WS_POPUP | WS_VISIBLE, 0, 0, 490, 300, NULL, NULL,
                              GetModuleHandleA(NULL), NULL);
    ASSERT_TRUE(parent_);
    g_wizard.pageWindow = parent_;
  }

  void TearDown() override {
    ClearLinks();
    DestroyWindow(parent_);
    g_run = savedRun_;
    g_wizard = savedWizard_;
    g_package = savedPackage_;
  }

  // Creates the controls of the templates in the parent, with these backgrounds.
  template <size_t N>
  void Create(const ControlTemplate (&templates)[N], COLORREF back = ColourNotGiven, COLORREF own = ColourNotGiven,
              uint32_t count = N) {
    CreateControls(parent_, count, templates, back, own);
  }
  HWND Item(int id) const { return GetDlgItem(parent_, id); }

  static std::string ClassOf(HWND control) {
    char name[64] = "";
    GetClassNameA(control, name, sizeof name);
    return name;
  }
  // The rectangle of a control in its parent's client area.
  RECT PlaceOf(HWND control) const {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, parent_, (POINT*)&r, 2);
    return r;
  }
  // The background colour a rich-text control has now (setting one gives back the one before).
  static COLORREF BackgroundOf(HWND control) {
    COLORREF colour = (COLORREF)SendMessageA(control, EM_SETBKGNDCOLOR, 0, RGB(1, 2, 3));
    SendMessageA(control, EM_SETBKGNDCOLOR, 0, colour);
    return colour;
  }

  LayoutRecord layout_;
  PageTemplate page_;
  HWND parent_ = NULL;

 private:
  RunState savedRun_;
  WizardState savedWizard_;
  PackageStore savedPackage_;
};
