// The UI driver (tests/uidriver) seen from the tests: one driver process per object, under Wine
// in the current prefix (a DisplaySession's, for anything on a screen), answering one command at
// a time. Windows are the handles the driver gives, valid across processes; 0 is none.
//
// Reads and actions that fail add a test failure naming what was looked for (the driver's own
// reason) and give an empty value; Find and FindChild only answer, since absence is often what a
// test expects. Every wait polls for its condition until the bound, never longer.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "harness/wine.h"

namespace e2e {

typedef uint32_t Window;

// The driver's own programs: tests/uidriver/NAME.exe of the Windows build, as a Unix path.
std::string UiProgram(const std::string& name);
// Where tests keep what they saw: the build folder's test-artifacts/NAME, or the folder named by
// TOVIK_ARTEFACTS (the folder is made).
std::string ArtefactPath(const std::string& name);

struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

struct ScreenInfo {
  int width = 0, height = 0, bits = 0;
  bool palette = false;
};

// A character format of a range of rich text: "1", "0", or "?" where the range differs; colour
// "RRGGBB" or "auto"; size in twips.
struct CharFormat {
  std::string bold, italic, underline, strike, link, colour, size, face;
};

constexpr int DefaultWaitMs = 20000;

class UiDriver {
 public:
  UiDriver();
  ~UiDriver();
  UiDriver(const UiDriver&) = delete;
  UiDriver& operator=(const UiDriver&) = delete;
  bool ok() const { return session_.pid > 0; }

  struct Reply {
    bool ok = false;
    std::string value;  // the value, or the driver's reason of the failure
  };
  // One command of the driver's protocol (see tests/uidriver/uidriver.cpp), its words unquoted.
  Reply Command(const std::vector<std::string>& words, int boundSeconds = 60);

  // Finding. A top-level window of any process by class and caption (empty: any), a descendant
  // of parent at any depth by control id. Find sees hidden windows too; WaitForWindow waits for
  // one that shows (a dialog shows once its controls are made).
  Window Find(const std::string& className, const std::string& title = "");
  Window FindChild(Window parent, int id);
  Window WaitForWindow(const std::string& className, const std::string& title = "", int ms = DefaultWaitMs);
  Window WaitForChild(Window parent, int id, int ms = DefaultWaitMs);
  // A message box (dialog class "#32770") with the given caption.
  Window WaitForMessageBox(const std::string& caption, int ms = DefaultWaitMs);
  bool WaitUntilGone(Window window, int ms = DefaultWaitMs);
  bool WaitForText(Window window, const std::string& text, int ms = DefaultWaitMs);
  bool WaitForEnabled(Window window, bool enabled, int ms = DefaultWaitMs);
  // Until control has the keyboard focus of its thread.
  bool WaitForFocus(Window control, int ms = DefaultWaitMs);
  // Until the query command (e.g. {"checked", Handle(w)}) answers value.
  bool WaitFor(const std::vector<std::string>& query, const std::string& value, int ms = DefaultWaitMs);

  // Reading.
  std::string Text(Window window);
  std::string TextRange(Window richText, int start, int end);  // end -1: to the end
  CharFormat Format(Window richText, int start, int end);
  std::string ClassName(Window window);
  int Id(Window window);
  bool Exists(Window window);
  bool Enabled(Window window);
  bool Visible(Window window);
  int Checked(Window window);     // 0, 1, or 2 (indeterminate)
  Window Focus(Window window);    // the focused window of window's thread
  Window Foreground();
  ScreenRect WindowRect(Window window);
  ScreenRect ClientRect(Window window);  // on the screen
  uint32_t Style(Window window);         // GWL_STYLE
  std::string MessageText(Window messageBox);

  // Acting. Click is BM_CLICK; MouseClick, Key and Type are real input, which goes to the
  // foreground window (Activate) and the control under the pointer or with the focus.
  bool Click(Window button);
  bool MouseClick(Window window);
  bool MouseClickAt(Window window, int clientX, int clientY);
  bool SetText(Window window, const std::string& text);
  bool Type(const std::string& text);
  bool Key(const std::string& keys);  // "enter", "escape", "tab", "shift+tab", "alt+n", ...
  bool Activate(Window window);
  bool Press(Window dialog, const std::string& button);  // a button by id or caption
  bool Post(Window window, unsigned message, long wParam, long lParam);
  long Send(Window window, unsigned message, long wParam, long lParam);

  // The screen. A screenshot of the whole screen, or of what it shows of a window, at a Unix
  // path: a 24-bit BMP file, or a PNG file when the name ends in ".png". Pixels as 0xRRGGBB;
  // a window shows its colours once it has painted: wait for a pixel before reading a picture.
  bool Screenshot(const std::string& unixPath, Window window = 0);
  uint32_t Pixel(int x, int y);
  bool WaitForPixel(int x, int y, uint32_t colour, int ms = DefaultWaitMs);
  ScreenInfo Screen();

  static std::string Handle(Window window);  // as the driver writes it

 private:
  std::string Value(const std::vector<std::string>& words);  // a failure becomes a test failure
  bool Act(const std::vector<std::string>& words);
  Conversation session_;
  std::string pending_;  // output read past the last reply
};

}  // namespace e2e
