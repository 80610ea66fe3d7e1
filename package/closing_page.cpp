// The closing page is the program's own: one read-only rich-text control, id 100, that fills the
// page 8 pixels in from the left and top.
#include <stddef.h>

#include "package/store.h"

namespace {
struct ClosingPage {
  PageTemplate page;
  ControlTemplate message;  // right after the template, as bodyControlOffset says
};
static_assert(offsetof(ClosingPage, message) == sizeof(PageTemplate), "the message follows its template");

// Window styles, spelled out because this file builds on the host too.
constexpr uint32_t ChildVisible = 0x40000000 | 0x10000000;  // WS_CHILD | WS_VISIBLE
constexpr uint32_t ReadOnlyMultiline = 0x0004 | 0x0040 | 0x0800;  // ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY
constexpr uint32_t White = 0x00FFFFFF;

const ClosingPage kClosingPage = {
    {0, White, 0, White, 0, ColourNotGiven, 0, 0, ColourNotGiven, ColourNotGiven, 0, 1, 0,
     sizeof(PageTemplate), 0},
    {ControlRichText, IdClosingMessage, ChildVisible | ReadOnlyMultiline, 0, 0, 8, 8, ControlFill,
     ControlFill},
};
}  // namespace

const PageTemplate* ClosingPageTemplate() { return &kClosingPage.page; }
