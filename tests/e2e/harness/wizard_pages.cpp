/*
 * Reads and drives the wizard by querying one frame window through UiDriver, keeping no state
 * between calls. NextPage notes a marker control, acts, polls until a different marker exists, and
 * lets PageName turn the new page into text. The box functions build on each other: a single
 * search, a polled wait around it, and an answer that presses a button and waits for the box to
 * go. BuildDemoPackage stands apart and fills a DemoPackage from the source tree.
 */
#include "harness/wizard_pages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "harness/wine.h"

namespace e2e {

bool BuildDemoPackage(DemoPackage* demo) {
  std::string folder = TOVIK_SOURCE_DIR "/examples/demo";
  std::ifstream in(folder + "/manifest.json");
  if (!in.good()) {
    ADD_FAILURE() << "cannot read " << folder << "/manifest.json";
    return false;
  }
  nlohmann::json manifest = nlohmann::json::parse(in);
  // The uninstaller the builder's command line puts in by default: the demo as a person gets it.
  if (!manifest.contains("uninstallerImage")) manifest["uninstallerImage"] = WinBuild() + "/uninstaller/uninstall.exe";
  std::string error;
  if (!BuildPackage(manifest, folder, &demo->built, &error)) {
    ADD_FAILURE() << error;
    return false;
  }
  demo->texts = DefaultTextTable(manifest["product"]);
  return true;
}

// Falls back to the closing message when there is no first text; 0 means neither control exists.
Window PageMark(UiDriver& ui, Window frame) {
  Window text = ui.FindChild(frame, IdText0);
  return text ? text : ui.FindChild(frame, IdClosingMessage);
}

// One read of a window that may be going: a page being replaced takes its controls with it, so a
// failed read is no test failure, only no answer.
static bool ReadOf(UiDriver& ui, const char* what, Window window, std::string* value) {
  UiDriver::Reply reply = ui.Command({what, UiDriver::Handle(window)});
  *value = reply.ok ? reply.value : "";
  return reply.ok;
}

std::string PageName(UiDriver& ui, Window frame) {
  if (ui.FindChild(frame, IdClosingMessage)) return "closing";
  std::string value;
  Window title = ui.FindChild(frame, IdPageTitle);
  // A hidden title falls through to the first text, but one that vanishes between the two reads
  // gives an empty name.
  if (title && ReadOf(ui, "visible", title, &value) && value == "1") return ReadOf(ui, "text", title, &value) ? value : "";
  Window text = ui.FindChild(frame, IdText0);
  return text && ReadOf(ui, "text", text, &value) ? value : "";
}

std::string NextPage(UiDriver& ui, Window frame, const std::function<void()>& act) {
  // Taken before act: read afterwards, it could already be the new page's control, and the poll
  // would wait for a change that had happened.
  Window before = PageMark(ui, frame);
  act();
  Window after = 0;
  EXPECT_TRUE(PollUntil([&] {
    after = PageMark(ui, frame);
    return after != 0 && after != before;
  })) << "no new page after " << PageName(ui, frame);
  return PageName(ui, frame);
}

Window FindOwnedBox(UiDriver& ui, Window frame) {
  UiDriver::Reply found = ui.Command({"find", "class=#32770", "owner=" + UiDriver::Handle(frame), "visible=1"});
  // The driver's reply carries the handle as hexadecimal text.
  return found.ok ? (Window)strtoul(found.value.c_str(), nullptr, 16) : 0;
}

Window WaitForOwnedBox(UiDriver& ui, Window frame) {
  Window box = 0;
  PollUntil([&] { return (box = FindOwnedBox(ui, frame)) != 0; });
  return box;
}

std::string AnswerOwnedBox(UiDriver& ui, Window frame, const std::string& button) {
  Window box = WaitForOwnedBox(ui, frame);
  if (!box) {
    ADD_FAILURE() << "no message box came to answer " << button;
    return "";
  }
  std::string text = ui.MessageText(box);
  EXPECT_TRUE(ui.Press(box, button));
  EXPECT_TRUE(ui.WaitUntilGone(box));
  return text;
}

}  // namespace e2e
