// The end of a normal run when a restart is needed: the restart dialog over the wizard frame,
// answered by a key or a button, and the restart of Windows through its seam (never the real
// one); no dialog without its question or where nobody may be asked; the preview mode never
// restarts; the exit code says a restart is needed whatever the answer.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/seams.h"
#include "engine/engine_state.h"
#include "resources/resource_ids.h"
#include "run/exit_codes.h"
#include "run/run_flow.h"
#include "state/run_log.h"
#include "tests/win/engine_test_support.h"
#include "tests/win/wizard_dialogs_support.h"

using dialogtest::OwnerWindow;
using dialogtest::PressKey;
using dialogtest::WhenDialogShows;
using enginetest::EnginePackage;

namespace {

int g_restarts;
bool g_restartIsNt;
bool RecordRestart(bool isNt) {
  g_restarts++;
  g_restartIsNt = isNt;
  return true;
}

int g_dialogs;
long RecordDialog(int, void*, void*) {
  g_dialogs++;
  return RestartButtonRestart;
}

// A run whose installation succeeded and needs a restart, with the wizard frame still there.
class RunRestartTest : public testing::Test {
 protected:
  void SetUp() override {
    package_.SetText(PageEnd, 8, "You need to restart Windows.");
    package_.Build({});
    g_engine.restartNeeded = RestartNeeded;
    g_wizard.wizardFrame = frame_.Handle();
    g_seams.restartWindows = RecordRestart;
    g_restarts = g_dialogs = 0;
  }
  // The end of the run as the program does it, then the exit code it would return.
  int EndRun() {
    EndNormalRun(SW_SHOWNORMAL);
    RestartIfAccepted();
    return ExitCodeOf(RunOutcome{0, g_engine.runResultCode, g_engine.restartNeeded, g_wizard.userCancelled});
  }

  EnginePackage package_{"run_restart"};
  OwnerWindow frame_;
};

}  // namespace

TEST_F(RunRestartTest, TheAnswerDecidesTheRestartOutsideThePreviewMode) {
  struct Case {
    const char* name;
    void (*answer)(HWND dialog);
    bool preview;
    int restarts;
  } cases[] = {
      {"Enter", [](HWND d) { PressKey(d, VK_RETURN); }, false, 1},
      {"Restart button", [](HWND d) { SendDlgItemMessageA(d, RestartButtonRestart, BM_CLICK, 0, 0); }, false, 1},
      {"Escape", [](HWND d) { PressKey(d, VK_ESCAPE); }, false, 0},
      {"close box", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, false, 0},
      {"Exit button", [](HWND d) { SendDlgItemMessageA(d, RestartButtonExit, BM_CLICK, 0, 0); }, false, 0},
      {"Enter in the preview mode", [](HWND d) { PressKey(d, VK_RETURN); }, true, 0},
  };
  for (const Case& c : cases) {
    g_engine.restartNeeded = RestartNeeded;
    g_package.previewMode = c.preview;
    g_restarts = 0;
    WhenDialogShows show(frame_.Handle(), c.answer);
    EXPECT_EQ(EndRun(), ExitRestartNeeded) << c.name;
    EXPECT_TRUE(WhenDialogShows::Dialog()) << c.name << ": the dialog is owned by the wizard frame";
    EXPECT_EQ(g_restarts, c.restarts) << c.name;
    EXPECT_EQ(g_engine.restartNeeded, c.restarts ? RestartAccepted : RestartNeeded) << c.name;
    if (c.restarts) {
      EXPECT_TRUE(g_restartIsNt);
    }
  }
}

TEST_F(RunRestartTest, NoDialogWithoutItsQuestionOrWithNobodyToAsk) {
  g_seams.modalDialog = RecordDialog;  // would accept at once
  struct Case {
    const char* name;
    const char* question;
    bool quiet;
    RunResult runResult;
    RestartNeed restartNeeded;
    int dialogs;
  } cases[] = {
      {"all there", "Restart?", false, RunSucceeded, RestartNeeded, 1},
      {"empty question", "", false, RunSucceeded, RestartNeeded, 0},
      {"quiet mode", "Restart?", true, RunSucceeded, RestartNeeded, 0},
      {"failed run", "Restart?", false, RunInvalidData, RestartNeeded, 0},
      {"no restart needed", "Restart?", false, RunSucceeded, NoRestart, 0},
  };
  for (const Case& c : cases) {
    package_.SetText(PageEnd, 8, c.question);
    package_.Build({});
    g_run.quietMode = c.quiet;
    g_engine.runResultCode = c.runResult;
    g_engine.restartNeeded = c.restartNeeded;
    g_dialogs = g_restarts = 0;
    int exitCode = EndRun();
    EXPECT_EQ(g_dialogs, c.dialogs) << c.name;
    EXPECT_EQ(g_restarts, c.dialogs) << c.name;
    if (c.restartNeeded) {
      EXPECT_EQ(exitCode, ExitRestartNeeded) << c.name;
    }
  }
  g_run.quietMode = false;
  EXPECT_TRUE(MayAskForRestart());
  g_run.quietMode = true;
  EXPECT_FALSE(MayAskForRestart());
}

TEST_F(RunRestartTest, ARefusedRestartIsLogged) {
  std::string log = package_.Path("run.log");
  ASSERT_TRUE(OpenRunLog(log.c_str()));
  g_engine.restartNeeded = RestartAccepted;
  g_seams.restartWindows = [](bool) {
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return false;
  };
  RestartIfAccepted();
  CloseRunLog();
  EXPECT_NE(enginetest::ReadFileText(log).find("Windows could not be restarted (error 1314)"), std::string::npos)
      << enginetest::ReadFileText(log);
}
