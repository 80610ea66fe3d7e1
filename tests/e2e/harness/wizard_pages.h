// The wizard's pages as an end-to-end test sees them through the UI driver: which page shows,
// moving to the next one, and the demo package with its texts.
#pragma once

#include <functional>
#include <string>

#include "harness/ui_driver.h"
#include "tools/builder/builder.h"  // the control ids too

namespace e2e {

// The demo product's package (examples/demo, with the uninstaller of the build) and the texts it
// was built with.
struct DemoPackage {
  BuiltPackage built;
  TextTable texts;
};
// Fails the calling test when the demo's manifest cannot be read or built.
bool BuildDemoPackage(DemoPackage* demo);

// What identifies the page on screen: a control that every page window makes anew.
Window PageMark(UiDriver& ui, Window frame);
// The page's name: "closing", the header title, or (without a header) the first page text; empty
// while the page is being replaced.
std::string PageName(UiDriver& ui, Window frame);
// Acts, then waits for the next page window; gives its name.
std::string NextPage(UiDriver& ui, Window frame, const std::function<void()>& act);
// The message box the wizard frame owns that shows now (0 when none does), and the same once it
// shows (0 when none came).
Window FindOwnedBox(UiDriver& ui, Window frame);
Window WaitForOwnedBox(UiDriver& ui, Window frame);
// Answers that box with button ("Yes", "No", "OK", "Cancel") and waits until it is gone; gives its
// text. A box that does not come fails the calling test and gives "".
std::string AnswerOwnedBox(UiDriver& ui, Window frame, const std::string& button);

}  // namespace e2e
