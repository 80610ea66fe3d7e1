// Finding windows of any process and reading what they show.
#include <stdio.h>
#include <string.h>

#include "tests/uidriver/driver.h"

namespace {

// What a window must match; empty texts and negative numbers match anything.
struct Criteria {
  std::string className;
  std::string title;
  // Tells "title=", which asks for an empty title, from no title criterion at all.
  bool hasTitle = false;
  long id = -1;
  // Zero is a real criterion here: "owner=0" finds windows that have no owner, as GetWindow gives
  // null for them.
  long owner = -1;
  long visible = -1;
};

// Reads the options from index first on: 0 for find, 1 for child, whose first argument is the
// parent. A name given twice keeps its last value. On false, reply holds the error and criteria
// may be partly filled.
bool ParseCriteria(const Args& args, size_t first, Criteria* criteria, Reply* reply) {
  for (size_t i = first; i < args.size(); ++i) {
    std::string name, value;
    long number = 0;
    if (!SplitOption(args[i], &name, &value)) {
      *reply = Error("expected NAME=VALUE, got \"" + Escape(args[i]) + "\"");
      return false;
    }
    if (name == "class") {
      // An empty value is the same as no class criterion, since Matches skips an empty class name.
      criteria->className = value;
    } else if (name == "title") {
      criteria->title = value;
      criteria->hasTitle = true;
    } else if ((name == "id" || name == "owner" || name == "visible") && ParseNumber(value, &number)) {
      (name == "id" ? criteria->id : name == "owner" ? criteria->owner : criteria->visible) = number;
    } else {
      *reply = Error("unknown or bad criterion \"" + Escape(args[i]) + "\" (class=, title=, id=, owner=, visible=)");
      return false;
    }
  }
  return true;
}

// Each part begins with a space so that the text can follow "with" directly, as in: with class
// "Button" id 202. The tests for what is set are the same as in Matches.
std::string DescribeCriteria(const Criteria& c) {
  std::string text;
  if (!c.className.empty()) text += " class \"" + Escape(c.className) + "\"";
  if (c.hasTitle) text += " title \"" + Escape(c.title) + "\"";
  if (c.id >= 0) text += " id " + std::to_string(c.id);
  if (c.owner >= 0) text += " owner " + HandleText((HWND)(uintptr_t)c.owner);
  if (c.visible >= 0) text += c.visible ? " visible" : " hidden";
  return text.empty() ? " (any)" : text;
}

// The state of one enumeration, handed to Visit through its LPARAM. It lives on the caller's
// stack, which is enough because the enumeration calls return only when the last visit is over.
struct Search {
  const Criteria* criteria;  // null: only collects every window visited
  // Chooses how Matches reads a title: the stored caption or the control's own text.
  bool topLevel;
  HWND found;
  // Windows in the order visited, the match included. It feeds the error messages and the children
  // command.
  std::vector<HWND> seen;
};

// Each criterion that is set must hold. The title comes last, so text is read only from windows
// that passed the other tests.
bool Matches(HWND window, const Criteria& c, bool topLevel) {
  // Window class names ignore case in Windows, so "button" finds a "Button".
  if (!c.className.empty() && lstrcmpiA(ClassOf(window).c_str(), c.className.c_str()) != 0) return false;
  if (c.id >= 0 && GetDlgCtrlID(window) != (int)c.id) return false;
  if (c.owner >= 0 && (uintptr_t)GetWindow(window, GW_OWNER) != (uintptr_t)c.owner) return false;
  // Both sides are reduced to 0 or 1, so any non-zero value asks for a visible window.
  // IsWindowVisible also looks at the ancestors: a control with its own visible style inside a
  // hidden dialog counts as hidden.
  if (c.visible >= 0 && (IsWindowVisible(window) ? 1 : 0) != (c.visible ? 1 : 0)) return false;
  if (c.hasTitle) {
    // A caption is stored with the window; a control's text may live in the control (rich text).
    char caption[1024];
    // For a window of another process GetWindowTextA reads the stored caption without sending a
    // message, so a hung program cannot block the search. The returned length builds the string,
    // hence no caption gives an empty one, and a longer caption is cut at 1023 characters.
    std::string title = topLevel ? std::string(caption, (size_t)GetWindowTextA(window, caption, sizeof caption))
                                 : WindowText(window);
    // The whole title must agree, case and ampersands included: a button captioned "&Count" is not
    // found by "title=Count".
    if (title != c.title) return false;
  }
  return true;
}

// Called by EnumWindows and EnumChildWindows for each window. FALSE ends the enumeration at the
// first match, and the enumeration call may then return FALSE as well, so callers look at found
// and not at that result.
BOOL CALLBACK Visit(HWND window, LPARAM context) {
  Search* search = (Search*)context;
  search->seen.push_back(window);
  if (search->criteria && Matches(window, *search->criteria, search->topLevel)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// What was there instead, so that a failure shows what the test could have meant.
std::string SeenList(const std::vector<HWND>& seen, bool visibleOnly) {
  std::string text;
  int listed = 0;
  for (HWND window : seen) {
    if (visibleOnly && !IsWindowVisible(window)) continue;
    // Twelve windows are described, and a thirteenth only adds the dots. Hidden windows skipped
    // above do not use up the count.
    if (listed++ == 12) {
      text += ", ...";
      break;
    }
    text += (text.empty() ? "" : ", ") + Describe(window);
  }
  return text.empty() ? "none" : text;
}

// A query of one window that answers with a number.
template <typename Read>
Reply ReadNumber(const Args& args, const char* usage, Read read) {
  HWND window;
  Reply reply;
  if (args.size() != 1) return Error(std::string("usage: ") + usage);
  if (!ParseWindow(args[0], &window, &reply)) return reply;
  // Whatever read returns is printed in decimal, so the wait command can compare it as text.
  return Ok(std::to_string(read(window)));
}

std::string RectText(const RECT& r) {
  char text[64];
  // Four numbers of at most 11 characters, three spaces and the terminator make 48, which fits the
  // buffer.
  snprintf(text, sizeof text, "%ld %ld %ld %ld", r.left, r.top, r.right, r.bottom);
  return text;
}

// Gives a caption as the user sees it: "&Count" becomes "Count" and "A && B" becomes "A & B". An
// ampersand at the very end stays.
std::string WithoutAmpersands(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Steps over the marker, and the next character is then copied unchecked. That is how the
    // second of a doubled ampersand survives.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

}  // namespace

// The first match in enumeration order wins. The error lists visible windows only, even though
// hidden ones are searched too.
Reply FindTopLevel(const Args& args) {
  Criteria criteria;
  Reply reply;
  if (!ParseCriteria(args, 0, &criteria, &reply)) return reply;
  Search search{&criteria, true, NULL, {}};
  EnumWindows(Visit, (LPARAM)&search);
  if (search.found) return Ok(HandleText(search.found));
  return Error("no top-level window with" + DescribeCriteria(criteria) +
               "; visible top-level windows: " + SeenList(search.seen, true));
}

Reply FindChild(const Args& args) {
  HWND parent;
  Criteria criteria;
  Reply reply;
  if (args.empty()) return Error("usage: child PARENT [id=N] [class=C] [title=T] [visible=0|1]");
  // The parent is checked before the criteria, so with both wrong the reply is about the parent.
  if (!ParseWindow(args[0], &parent, &reply) || !ParseCriteria(args, 1, &criteria, &reply)) return reply;
  // Every descendant, depth first: controls of child dialogs inside a frame are found too.
  Search search{&criteria, false, NULL, {}};
  EnumChildWindows(parent, Visit, (LPARAM)&search);
  if (search.found) return Ok(HandleText(search.found));
  return Error("no window with" + DescribeCriteria(criteria) + " under " + Describe(parent) +
               "; its descendants: " + SeenList(search.seen, false));
}

// The handle is parsed here because a window that is gone is a proper question with the answer 0,
// not an error. This lets "wait 5000 0 exists W" wait for a window to close.
Reply Exists(const Args& args) {
  if (args.size() != 1) return Error("usage: exists WINDOW");
  char* end = nullptr;
  // Base 0 accepts both "0x1A2B" and decimal.
  unsigned long value = strtoul(args[0].c_str(), &end, 0);
  // An empty text would leave end at its terminator and pass as the number 0, so it is tested
  // separately.
  if (args[0].empty() || *end) return Error("not a window handle: \"" + Escape(args[0]) + "\"");
  return Ok(IsWindow((HWND)(uintptr_t)value) ? "1" : "0");
}

Reply ReadText(const Args& args) {
  HWND window;
  Reply reply;
  if (args.size() != 1) return Error("usage: text WINDOW");
  if (!ParseWindow(args[0], &window, &reply)) return reply;
  LRESULT ignored;
  // The length itself is not used. The message only probes whether the window's thread answers, so
  // a hung program is reported as such before its text is asked for.
  if (!SendBounded(window, WM_GETTEXTLENGTH, 0, 0, &ignored))
    return Error("window " + args[0] + " does not answer WM_GETTEXTLENGTH (its thread is busy or hung)");
  return Ok(Escape(WindowText(window)));
}

Reply ReadClass(const Args& args) {
  HWND window;
  Reply reply;
  if (args.size() != 1) return Error("usage: class WINDOW");
  if (!ParseWindow(args[0], &window, &reply)) return reply;
  return Ok(Escape(ClassOf(window)));
}

Reply ReadId(const Args& args) {
  return ReadNumber(args, "id WINDOW", [](HWND w) { return (long)GetDlgCtrlID(w); });
}

Reply ReadParent(const Args& args) {
  HWND window;
  Reply reply;
  if (args.size() != 1) return Error("usage: parent WINDOW");
  if (!ParseWindow(args[0], &window, &reply)) return reply;
  // GA_PARENT gives the true parent, where GetParent would give the owner of a popup. A top-level
  // window's parent is the desktop, which is reported as a null handle.
  return Ok(HandleText(GetAncestor(window, GA_PARENT) == GetDesktopWindow() ? NULL : GetAncestor(window, GA_PARENT)));
}

Reply ReadOwner(const Args& args) {
  HWND window;
  Reply reply;
  if (args.size() != 1) return Error("usage: owner WINDOW");
  if (!ParseWindow(args[0], &window, &reply)) return reply;
  return Ok(HandleText(GetWindow(window, GW_OWNER)));
}

Reply ReadRect(const Args& args) {
  HWND window;
  Reply reply;
  RECT rect;
  if (args.size() != 1) return Error("usage: rect WINDOW");
  if (!ParseWindow(args[0], &window, &reply)) return reply;
  if (!GetWindowRect(window, &rect)) return Error("GetWindowRect failed for " + args[0]);
  return Ok(RectText(rect));
}

// GetClientRect puts the corner at 0,0, so the two corners are mapped to the screen as points: a
// 400 x 300 client area at 760,390 gives "760 390 1160 690".
Reply ReadClientRect(const Args& args) {
  HWND window;
  Reply reply;
  RECT rect;
  if (args.size() != 1) return Error("usage: client WINDOW");
  if (!ParseWindow(args[0], &window, &reply)) return reply;
  if (!GetClientRect(window, &rect)) return Error("GetClientRect failed for " + args[0]);
  // In screen coordinates, as the window rectangle is.
  MapWindowPoints(window, NULL, (POINT*)&rect, 2);
  return Ok(RectText(rect));
}

Reply ReadStyle(const Args& args) {
  HWND window;
  Reply reply;
  if (args.size() != 1) return Error("usage: style WINDOW");
  if (!ParseWindow(args[0], &window, &reply)) return reply;
  char text[32];
  snprintf(text, sizeof text, "0x%08lX 0x%08lX", (unsigned long)GetWindowLongA(window, GWL_STYLE),
           (unsigned long)GetWindowLongA(window, GWL_EXSTYLE));
  return Ok(text);
}

Reply ReadEnabled(const Args& args) {
  // The API promises only non-zero for true. Folding it to 1 gives the callers a fixed text to
  // compare.
  return ReadNumber(args, "enabled WINDOW", [](HWND w) { return IsWindowEnabled(w) ? 1L : 0L; });
}

Reply ReadVisible(const Args& args) {
  return ReadNumber(args, "visible WINDOW", [](HWND w) { return IsWindowVisible(w) ? 1L : 0L; });
}

// The answer is 0 for unchecked, 1 for checked and 2 for indeterminate. A window that does not
// know the message usually answers 0 too, so 0 does not prove that it is a check box.
Reply ReadChecked(const Args& args) {
  HWND window;
  Reply reply;
  LRESULT state = 0;
  if (args.size() != 1) return Error("usage: checked WINDOW");
  if (!ParseWindow(args[0], &window, &reply)) return reply;
  if (!SendBounded(window, BM_GETCHECK, 0, 0, &state)) return Error("window " + args[0] + " does not answer BM_GETCHECK");
  return Ok(std::to_string((long)state));
}

Reply ReadFocus(const Args& args) {
  HWND window;
  Reply reply;
  if (args.size() != 1) return Error("usage: focus WINDOW");
  if (!ParseWindow(args[0], &window, &reply)) return reply;
  // The focus belongs to the thread that owns the window, whichever process that is.
  GUITHREADINFO info = {};
  // GetGUIThreadInfo fails unless the size is set beforehand.
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, NULL), &info))
    return Error("GetGUIThreadInfo failed for the thread of " + args[0]);
  // Null when no window of that thread has the focus, which is a valid answer and not an error.
  return Ok(HandleText(info.hwndFocus));
}

Reply ReadForeground(const Args& args) {
  if (!args.empty()) return Error("usage: foreground");
  return Ok(HandleText(GetForegroundWindow()));
}

Reply ListChildren(const Args& args) {
  HWND parent;
  Reply reply;
  if (args.size() != 1) return Error("usage: children WINDOW");
  if (!ParseWindow(args[0], &parent, &reply)) return reply;
  // With no criteria Visit never stops early, so seen ends up with every descendant. A window
  // without any gives "ok" with an empty list.
  Search search{nullptr, false, NULL, {}};
  EnumChildWindows(parent, Visit, (LPARAM)&search);
  std::string list;
  for (HWND window : search.seen) list += (list.empty() ? "" : " ") + HandleText(window);
  return Ok(list);
}

Reply SetText(const Args& args) {
  HWND window;
  Reply reply;
  LRESULT done = 0;
  if (args.size() != 2) return Error("usage: settext WINDOW TEXT");
  if (!ParseWindow(args[0], &window, &reply)) return reply;
  // Windows copies the text of WM_SETTEXT into the other process, so a pointer of this one will
  // do. A false result means no answer, a zero in done means the window refused the text.
  if (!SendBounded(window, WM_SETTEXT, 0, (LPARAM)args[1].c_str(), &done) || !done)
    return Error("WM_SETTEXT refused or unanswered by " + Describe(window));
  return Ok();
}

Reply ClickButton(const Args& args) {
  HWND window;
  Reply reply;
  if (args.size() != 1) return Error("usage: click WINDOW");
  if (!ParseWindow(args[0], &window, &reply)) return reply;
  // Posted: a click may open a modal dialog, which would hold a sent message until it closes.
  if (!PostMessageA(window, BM_CLICK, 0, 0)) return Error("cannot post BM_CLICK to " + Describe(window));
  return Ok();
}

Reply MessageText(const Args& args) {
  HWND box;
  Reply reply;
  if (args.size() != 1) return Error("usage: msgtext DIALOG");
  if (!ParseWindow(args[0], &box, &reply)) return reply;
  // The message is the dialog's static control that is not the icon.
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (lstrcmpiA(ClassOf(child).c_str(), "Static") != 0) continue;
    // The type is a number in the low bits of the style, so it is masked out and compared whole.
    // Testing single bits would confuse it with other types.
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) continue;
    return Ok(Escape(WindowText(child)));
  }
  return Error("no text control in " + Describe(box));
}

// Takes the first direct child that fits by id or by caption. As the click is posted, "ok" means
// that it is queued, not that the dialog has handled it.
Reply PressButton(const Args& args) {
  HWND dialog;
  Reply reply;
  if (args.size() != 2) return Error("usage: press DIALOG ID|CAPTION");
  if (!ParseWindow(args[0], &dialog, &reply)) return reply;
  long id;
  HWND button = NULL;
  std::vector<std::string> captions;
  for (HWND child = GetWindow(dialog, GW_CHILD); child && !button; child = GetWindow(child, GW_HWNDNEXT)) {
    // Check boxes, radio buttons and group boxes are of this class too, so they can match and
    // appear in the error's list.
    if (lstrcmpiA(ClassOf(child).c_str(), "Button") != 0) continue;
    std::string caption = WindowText(child);
    captions.push_back("\"" + Escape(caption) + "\" (" + std::to_string(GetDlgCtrlID(child)) + ")");
    // A numeric argument is tried as an id, but the caption test below still applies, so a button
    // captioned "5" is found by "5" whatever its id.
    bool byId = ParseNumber(args[1], &id) && GetDlgCtrlID(child) == (int)id;
    // Both sides lose their markers, so "Count" and "&Count" name the same button.
    if (byId || WithoutAmpersands(caption) == WithoutAmpersands(args[1])) button = child;
  }
  if (!button) {
    std::string list;
    for (const std::string& c : captions) list += (list.empty() ? "" : ", ") + c;
    return Error("no button \"" + Escape(args[1]) + "\" in " + Describe(dialog) + "; its buttons: " +
                 (list.empty() ? "none" : list));
  }
  // Reported as an error because a posted click would otherwise give "ok" with nothing pressed.
  if (!IsWindowEnabled(button)) return Error("button " + Describe(button) + " is disabled");
  if (!PostMessageA(button, BM_CLICK, 0, 0)) return Error("cannot post BM_CLICK to " + Describe(button));
  return Ok(HandleText(button));
}

// Messages whose parameters are plain numbers (WM_COMMAND, WM_SYSCOMMAND, private queries).
static bool ParseMessage(const Args& args, const char* usage, HWND* window, long numbers[3], Reply* reply) {
  if (args.size() != 4) {
    *reply = Error(std::string("usage: ") + usage);
    return false;
  }
  if (!ParseWindow(args[0], window, reply)) return false;
  // The numbers are, in order, the message, wParam and lParam. On failure the earlier ones are
  // already stored, so callers must not use them after false.
  for (int i = 0; i < 3; ++i)
    if (!ParseNumber(args[1 + i], &numbers[i])) {
      *reply = Error("not a number: \"" + Escape(args[1 + i]) + "\"");
      return false;
    }
  return true;
}

Reply PostToWindow(const Args& args) {
  HWND window;
  long n[3];
  Reply reply;
  if (!ParseMessage(args, "post WINDOW MESSAGE WPARAM LPARAM", &window, n, &reply)) return reply;
  if (!PostMessageA(window, (UINT)n[0], (WPARAM)n[1], (LPARAM)n[2])) return Error("cannot post to " + Describe(window));
  return Ok();
}

// Unlike post, this waits for the window's answer and returns it. The wait is bounded, so a window
// stuck in a modal loop or a hung thread gives an error and does not hold up the driver for good.
Reply SendToWindow(const Args& args) {
  HWND window;
  long n[3];
  Reply reply;
  LRESULT result = 0;
  if (!ParseMessage(args, "send WINDOW MESSAGE WPARAM LPARAM", &window, n, &reply)) return reply;
  if (!SendBounded(window, (UINT)n[0], (WPARAM)n[1], (LPARAM)n[2], &result))
    return Error("no answer from " + Describe(window) + " within 5 s");
  // Printed as a signed long, which has 32 bits on Windows: an answer of 0xFFFFFFFF reads "-1".
  return Ok(std::to_string((long)result));
}
