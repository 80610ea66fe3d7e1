// An X display for tests that need one (screenshots): a private Xvfb server for the lifetime of
// the object. The prefix itself runs with Wine's null display driver, which serves windows and
// cross-process messages without any X server.
#pragma once

#include <string>

namespace e2e {

class VirtualDisplay {
 public:
  VirtualDisplay(int width = 1024, int height = 768, int depth = 24);  // depth: bits per pixel
  ~VirtualDisplay();
  bool ok() const { return pid_ > 0; }
  std::string name() const { return name_; }  // ":N", for DISPLAY

 private:
  int pid_ = -1;
  std::string name_;
};

}  // namespace e2e
