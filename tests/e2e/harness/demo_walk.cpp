#include "harness/demo_walk.h"

#include <gtest/gtest.h>

#include "harness/wine.h"
#include "harness/wizard_pages.h"

namespace e2e {

bool WalkDemoWizard(UiDriver& ui, const TextTable& texts, const std::string& installDirectory) {
  Window frame = ui.WaitForWindow("#32770", texts.sections[7][0]);
  if (!frame || !PollUntil([&] { return PageMark(ui, frame) != 0; })) {
    ADD_FAILURE() << "no wizard frame captioned " << texts.sections[7][0];
    return false;
  }
  Window next = ui.FindChild(frame, IdNext);
  auto expect = [](const std::string& shown, const std::string& page) {
    EXPECT_EQ(shown, page) << "the walk expected this page";
    return shown == page;
  };
  if (!expect(NextPage(ui, frame, [&] { ui.Click(next); }), texts.sections[2][0])) return false;
  if (!ui.Click(ui.FindChild(frame, IdLicenceAgree)) || !ui.WaitForEnabled(next, true)) return false;
  if (!expect(NextPage(ui, frame, [&] { ui.Click(next); }), texts.sections[3][0])) return false;
  if (!ui.SetText(ui.FindChild(frame, IdDirectoryEdit), installDirectory)) return false;
  // The folder does not exist yet: Next asks to create it.
  if (!expect(NextPage(ui, frame, [&] {
                ui.Click(next);
                AnswerOwnedBox(ui, frame, "Yes");
              }),
              texts.sections[4][0]))
    return false;
  ui.Click(next);
  // The progress page installs by itself and then shows the end page; the question about a
  // missing install folder may come first, and Yes lets the run go on.
  bool ended = PollUntil([&] {
    if (Window question = FindOwnedBox(ui, frame)) ui.Press(question, "Yes");
    return PageName(ui, frame) == texts.sections[6][0];
  }, 120);
  if (!ended) {
    ADD_FAILURE() << "the run did not reach the end page; it shows " << PageName(ui, frame);
    return false;
  }
  if (!expect(NextPage(ui, frame, [&] { ui.Click(next); }), "closing")) return false;
  ui.Click(next);
  return ui.WaitUntilGone(frame);
}

}  // namespace e2e
