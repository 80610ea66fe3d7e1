// The restart dialog after a wizard run whose one file was held open by another program, so that
// the installation left the new file to be replaced at the restart. Under Xvfb with real input:
// the dialog over the wizard frame with its caption, buttons and question; every way of leaving
// it without a restart (the Exit button or the close box by mouse, Escape, Alt+X) gives -2, or
// 3010 with /E, and leaves the replacement waiting; "Restart" (by mouse, or Enter) restarts
// Windows. Wine's ExitWindowsEx ends the programs that have windows (with exit code 0) and does
// the restart work of the prefix (as "wineboot -r" does), while its server and the windowless
// programs (the UI driver, the launcher) run on. The setup program has no window left by then:
// it ends by itself with -2, or 1641 with /E, and logs it; the waiting replacement is performed
// shortly after.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "harness/display.h"
#include "harness/packages.h"
#include "harness/ui_driver.h"
#include "harness/wine.h"
#include "harness/wizard_pages.h"
#include "resources/resource_ids.h"

using namespace e2e;

namespace {

const char* const Product = "Restart Sample";
const char* const SessionManager = "HKLM\\System\\CurrentControlSet\\Control\\Session Manager";
const char* const PendingRenames = "PendingFileRenameOperations";

const TextTable& Texts() {
  static const TextTable texts = DefaultTextTable(Product);
  return texts;
}

std::string PendingRenameList() {
  std::string value;
  return ReadRegistryValue(SessionManager, PendingRenames, &value) ? value : "";
}

// A fresh folder with setup.exe, whose package installs app\busy.txt ("new") into the folder its
// directory page proposes, where busy.txt ("old") is held open by hold_file: the installation
// must leave the new file for the restart.
class HeldFileInstall {
 public:
  explicit HeldFileInstall(const std::string& name) : dir(FreshFolder(name)), app(dir + "\\app") {
    busy = app + "\\busy.txt";
    std::filesystem::create_directories(ToUnixPath(app));
    EXPECT_TRUE(WriteBytes(ToUnixPath(busy), Bytes{'o', 'l', 'd'}));
    nlohmann::json manifest = {
        {"product", Product},
        {"backgrounds", nlohmann::json::array()},
        {"pages", {"welcome", "directory", "progress", "end"}},
        {"settings", {{"defaultDirectory", app}}},
        {"files", {{{"text", "new"}, {"name", "busy.txt"}}}},
    };
    EXPECT_TRUE(WriteSetupFile(dir + "\\setup.exe", PackageOf(manifest)));
    holder_.reset(new BackgroundRun(HelperProgram("hold_file"), Quoted(busy) + " none"));
    held_ = PollUntil([&] { return FileExistsOnHost(ToUnixPath(busy + ".held")); });
  }
  ~HeldFileInstall() { Release(); }
  bool held() const { return held_; }
  // The holder lets go of the file and ends.
  void Release() {
    if (!holder_) return;
    WriteBytes(ToUnixPath(busy + ".release"), {});
    EXPECT_TRUE(holder_->Wait(30).finished) << "hold_file did not end";
    holder_.reset();
  }

  const std::string dir, app;
  std::string busy;

 private:
  std::unique_ptr<BackgroundRun> holder_;
  bool held_ = false;
};

// Walks the wizard of the run with Next to its closing page, leaves that, and gives the restart
// dialog once it shows, checked against the package's texts: owned by the wizard frame, captioned
// (7, 0), the question (6, 8), "Restart" the default button with the focus, "Exit" beside it.
Window WalkToRestartDialog(UiDriver& ui, const std::string& label) {
  Window frame = ui.WaitForWindow("#32770", Texts().sections[7][0]);
  if (!frame || !PollUntil([&] { return PageMark(ui, frame) != 0; })) {
    ADD_FAILURE() << label << ": no wizard frame";
    return 0;
  }
  Window next = ui.FindChild(frame, IdNext);
  EXPECT_EQ(PageName(ui, frame), Texts().sections[0][2]) << label;
  EXPECT_EQ(NextPage(ui, frame, [&] { ui.Click(next); }), Texts().sections[3][0]) << label;
  // The progress page installs and moves on to the end page by itself.
  ui.Click(next);
  if (!PollUntil([&] { return PageName(ui, frame) == Texts().sections[6][0]; }, 60)) {
    ADD_FAILURE() << label << ": the run did not reach the end page";
    return 0;
  }
  EXPECT_EQ(NextPage(ui, frame, [&] { ui.Click(next); }), "closing") << label;
  ui.Click(ui.FindChild(frame, IdCancel));

  Window dialog = WaitForOwnedBox(ui, frame);
  if (!dialog) {
    ADD_FAILURE() << label << ": no restart dialog owned by the wizard frame";
    return 0;
  }
  EXPECT_FALSE(ui.Enabled(frame)) << label << ": the dialog is modal over the frame";
  Window restart = ui.FindChild(dialog, RestartButtonRestart), exit = ui.FindChild(dialog, RestartButtonExit);
  EXPECT_EQ(ui.Text(dialog), Texts().sections[7][0]) << label;
  EXPECT_EQ(ui.Text(ui.FindChild(dialog, RestartText)), Texts().sections[6][8]) << label;
  EXPECT_EQ(ui.Text(restart), Texts().sections[8][6]) << label;
  EXPECT_EQ(ui.Text(exit), Texts().sections[8][2]) << label;
  EXPECT_EQ(ui.Style(restart) & 0xF, 1u) << label << ": Restart is the default button";
  EXPECT_TRUE(ui.WaitForFocus(restart)) << label << ": Enter restarts";
  return dialog;
}

struct Answer {
  const char* name;
  std::function<void(UiDriver& ui, Window dialog)> act;
  const char* arguments;
  long exitCode;
};

void ClickButton(UiDriver& ui, Window dialog, int id) { EXPECT_TRUE(ui.MouseClick(ui.FindChild(dialog, id))); }
// A real click on the close box, at the right end of the caption bar above the client area.
void ClickCloseBox(UiDriver& ui, Window dialog) {
  ScreenRect window = ui.WindowRect(dialog), client = ui.ClientRect(dialog);
  int captionMiddle = (window.top + client.top) / 2, boxMiddle = client.right - (client.top - window.top) / 2;
  EXPECT_TRUE(ui.MouseClickAt(dialog, boxMiddle - client.left, captionMiddle - client.top));
}
void PressKey(UiDriver& ui, Window dialog, const std::string& key) {
  EXPECT_TRUE(ui.Activate(dialog));
  EXPECT_TRUE(ui.Key(key));
}

// Every run here may restart Windows: none runs in a prefix that other tests share.
DisplayOptions OwnPrefix() {
  DisplayOptions options;
  options.prefix = "restart";
  return options;
}

// Runs the wizard with arguments (and a log), answers the restart dialog as answer says, and
// checks the exit code and its line in the log. Gives false when the dialog did not show.
bool AnswerRestartDialog(UiDriver& ui, HeldFileInstall& install, const Answer& answer, bool screenshot = false) {
  std::string log = install.dir + "\\run.log";
  BackgroundRun run(install.dir + "\\setup.exe", std::string(answer.arguments) + " /L " + Quoted(log), install.dir);
  Window dialog = WalkToRestartDialog(ui, answer.name);
  if (!dialog) return false;
  if (screenshot) EXPECT_TRUE(ui.Screenshot(ArtefactPath("wizard_restart_dialog.png")));
  EXPECT_NE(PendingRenameList().find(install.app + "\\busy.$$A"), std::string::npos)
      << answer.name << ": the new file waits for the restart";
  // Every program has ended by the time a restart replaces files: the holder goes before the
  // answer, so that a restart, wanted or not, can replace the file.
  install.Release();
  answer.act(ui, dialog);
  RunResult result = run.Wait(60);
  EXPECT_TRUE(result.finished) << answer.name << ": " << result.output;
  EXPECT_EQ(result.exitCode, answer.exitCode) << answer.name;
  std::string text = ReadText(log);
  EXPECT_NE(text.find("Exit code: " + std::to_string(answer.exitCode) + "\r\n"), std::string::npos)
      << answer.name << ": " << text;
  return true;
}

}  // namespace

// Each run's waiting replacement is dropped afterwards, so that the next one starts without.
TEST(WizardRestartDialog, WithoutRestartTheReplacementWaits) {
  DisplaySession session(OwnPrefix());
  ASSERT_TRUE(session.ok()) << session.error();
  UiDriver ui;
  ASSERT_TRUE(ui.ok());
  const Answer answers[] = {
      {"Exit by mouse", [](UiDriver& ui, Window d) { ClickButton(ui, d, RestartButtonExit); }, "", -2},
      {"Escape", [](UiDriver& ui, Window d) { PressKey(ui, d, "escape"); }, "/E", 3010},
      {"the close box by mouse", [](UiDriver& ui, Window d) { ClickCloseBox(ui, d); }, "", -2},
      {"Alt+X, the Exit button's accelerator", [](UiDriver& ui, Window d) { PressKey(ui, d, "alt+x"); }, "/E", 3010},
  };
  bool first = true;
  for (const Answer& answer : answers) {
    HeldFileInstall install("restart_dialog_exit");
    ASSERT_TRUE(install.held()) << answer.name;
    bool shown = AnswerRestartDialog(ui, install, answer, first);
    first = false;
    if (shown) {
      EXPECT_EQ(ReadText(install.busy), "old") << answer.name << ": nothing restarted";
      EXPECT_NE(PendingRenameList().find(install.app + "\\busy.$$A"), std::string::npos)
          << answer.name << ": the replacement still waits for a restart";
    }
    EXPECT_TRUE(DeleteRegistryValue(SessionManager, PendingRenames)) << answer.name;
    if (!shown) return;
  }
}

// "Restart" reaches ExitWindowsEx, and the restart work replaces the file that was held.
TEST(WizardRestartDialog, RestartPerformsTheWaitingReplacement) {
  DisplaySession session(OwnPrefix());
  ASSERT_TRUE(session.ok()) << session.error();
  UiDriver ui;
  ASSERT_TRUE(ui.ok());
  const Answer answers[] = {
      {"Restart by mouse", [](UiDriver& ui, Window d) { ClickButton(ui, d, RestartButtonRestart); }, "/E", 1641},
      {"Enter", [](UiDriver& ui, Window d) { PressKey(ui, d, "enter"); }, "", -2},
  };
  for (const Answer& answer : answers) {
    HeldFileInstall install("restart_dialog_restart");
    ASSERT_TRUE(install.held()) << answer.name;
    ASSERT_TRUE(AnswerRestartDialog(ui, install, answer));
    EXPECT_TRUE(PollUntil([&] { return ReadText(install.busy) == "new"; }))
        << answer.name << ": the held file was not replaced";
    EXPECT_FALSE(FileExistsOnHost(ToUnixPath(install.app + "\\busy.$$A"))) << answer.name;
    EXPECT_EQ(PendingRenameList(), "") << answer.name;
  }
}
