// SetChildFonts on real windows: every child gets the font, grandchildren and the parent do not.
#include <windows.h>

#include <gtest/gtest.h>

#include "package/child_fonts.h"

// Builds a small tree of windows that are never shown, then reads fonts back with WM_GETFONT,
// first after two calls that each lack one argument and then after a complete one.
TEST(ChildFonts, EveryChildTakesTheFont) {
  HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 100, NULL, NULL, NULL, NULL);
  ASSERT_NE(parent, nullptr);
  HWND children[3];
  for (int i = 0; i < 3; ++i) {
    children[i] = CreateWindowExA(0, i == 1 ? "BUTTON" : "STATIC", "x", WS_CHILD, 0, 20 * i, 50, 20, parent,
                                  (HMENU)(INT_PTR)(100 + i), NULL, NULL);
    ASSERT_NE(children[i], nullptr);
  }
  HWND grandchild = CreateWindowExA(0, "STATIC", "y", WS_CHILD, 0, 0, 10, 10, children[0], NULL, NULL, NULL);
  HFONT font = CreateFontA(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");

  SetChildFonts(parent, nullptr);  // nothing to give
  SetChildFonts(nullptr, font);
  // Without this check, the equality below could not be credited to the complete call.
  for (HWND child : children) EXPECT_NE((HFONT)SendMessageA(child, WM_GETFONT, 0, 0), font);

  SetChildFonts(parent, font);
  for (HWND child : children) EXPECT_EQ((HFONT)SendMessageA(child, WM_GETFONT, 0, 0), font);
  EXPECT_NE((HFONT)SendMessageA(grandchild, WM_GETFONT, 0, 0), font);

  // Destroying the parent also destroys its children and the grandchild, so no window still uses
  // the font when it is deleted.
  DestroyWindow(parent);
  DeleteObject(font);
}
