// The UI driver's commands and the line protocol they answer in. Every command takes its
// arguments as texts and gives a reply: "ok VALUE" or "error WHY", where WHY names what was looked
// for and not found.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

typedef std::vector<std::string> Args;

struct Reply {
  bool ok;
  std::string text;  // the value, or the reason of the failure
};

Reply Ok(const std::string& value = "");
Reply Error(const std::string& why);

// Protocol texts: a value is printed with \\, \", \n, \r, \t and \xHH for every byte outside
// printable ASCII, so that a reply is always one line. Commands read from standard input are split
// into tokens at spaces; a token in double quotes takes the same escapes.
std::string Escape(const std::string& text);
bool SplitCommandLine(const std::string& line, Args* tokens, std::string* error);

// Argument helpers shared by the commands.
std::string HandleText(HWND window);  // "0x1234"
bool ParseNumber(const std::string& text, long* value);
// A window handle argument that names a live window; otherwise *reply says why not.
bool ParseWindow(const std::string& text, HWND* window, Reply* reply);
// "NAME=VALUE" arguments.
bool SplitOption(const std::string& text, std::string* name, std::string* value);
// Sends a message that carries no pointer (or one the system carries across processes, such as
// WM_GETTEXT); false when the window's thread does not answer within a few seconds.
bool SendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
std::string WindowText(HWND window);
std::string ClassOf(HWND window);
std::string Describe(HWND window);  // class, id and text, for error messages

// Finding and reading windows (windows.cpp).
Reply FindTopLevel(const Args& args);
Reply FindChild(const Args& args);
Reply Exists(const Args& args);
Reply ReadText(const Args& args);
Reply ReadClass(const Args& args);
Reply ReadId(const Args& args);
Reply ReadParent(const Args& args);
Reply ReadOwner(const Args& args);
Reply ReadRect(const Args& args);
Reply ReadClientRect(const Args& args);
Reply ReadStyle(const Args& args);
Reply ReadEnabled(const Args& args);
Reply ReadVisible(const Args& args);
Reply ReadChecked(const Args& args);
Reply ReadFocus(const Args& args);
Reply ReadForeground(const Args& args);
Reply ListChildren(const Args& args);
Reply SetText(const Args& args);
Reply ClickButton(const Args& args);
Reply MessageText(const Args& args);
Reply PressButton(const Args& args);
Reply PostToWindow(const Args& args);
Reply SendToWindow(const Args& args);

// Rich-text controls of another process (rich_text.cpp).
Reply ReadTextRange(const Args& args);
Reply ReadCharFormat(const Args& args);

// The room a window's text needs in a named font (text_extent.cpp).
Reply MeasureText(const Args& args);

// Real input (input.cpp).
Reply Activate(const Args& args);
Reply MouseClick(const Args& args);
Reply SendKey(const Args& args);
Reply TypeText(const Args& args);

// The screen (screen.cpp).
Reply Screenshot(const Args& args);
Reply ReadPixel(const Args& args);
Reply ReadScreen(const Args& args);
