// Displays for tests that show windows. The shared prefix runs with Wine's null display driver,
// which serves windows and cross-process messages without any X server but shows nothing; tests
// that look at the screen (screenshots, pixels, real mouse and key input) run in a display
// session: a private Xvfb server and a Wine prefix of its own drawing on it.
#pragma once

#include <memory>
#include <string>

#include "harness/wine.h"

namespace e2e {

// A private Xvfb server for the lifetime of the object, on a display number it picks itself
// (free at that moment, whatever else runs on the machine).
class VirtualDisplay {
 public:
  VirtualDisplay(int width = 1024, int height = 768, int depth = 24);
  ~VirtualDisplay();
  bool ok() const { return pid_ > 0; }
  std::string name() const { return name_; }  // ":N", for DISPLAY

 private:
  int pid_ = -1;
  std::string name_;
};

struct DisplayOptions {
  int width = 1024;
  int height = 768;
  int depth = 24;  // 8 gives a palette display
  // Every program inside one desktop window of the screen's size: no window manager is needed,
  // activation and focus behave as on Windows, and screenshots show captions.
  bool virtualDesktop = true;
  // The Wine prefix that draws on the display. "display" is shared by the tests that only show
  // windows; a test whose run ends the Wine session (a restart of Windows) takes one of its own.
  std::string prefix = "display";
  // The display's DPI (the user's LogPixels, read when the session starts); 0 leaves the
  // prefix's as it is. A prefix of its own for anything but 96.
  int dpi = 0;
};

// Xvfb, and the prefix of the options (made once, under the build folder) drawing on it through
// Wine's X11 driver with a persistent server of its own. While the object lives, DISPLAY and
// WINEPREFIX name them, so RunWindows, BackgroundRun and UiDriver work inside the session. The
// shared prefix and its server are left alone: pending restart work there is never performed
// by this session.
class DisplaySession {
 public:
  explicit DisplaySession(const DisplayOptions& options = DisplayOptions());
  ~DisplaySession();
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }  // why the session could not start

 private:
  VirtualDisplay display_;
  std::unique_ptr<SeparatePrefix> prefix_;
  std::string error_;
};

}  // namespace e2e
