// Start-up when the run-wide buffers cannot be had: each refused buffer is named in the failure
// reason, EndRun releases what was taken, and OLE is ended only when it was started.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/failure_reason.h"
#include "common/memory.h"
#include "run/startup.h"
#include "state/run_state.h"

TEST(StartupOutOfMemory, EveryRunWideBufferCanBeRefused) {
  RunState saved = g_run;
  const char* names[] = {"source path",        "package path", "install directory",
                         "destination",        "scratch path", "error file name",
                         "uninstaller path",   "uninstaller folder", "install folder (/I)",
                         "log path (/L)"};
  for (int refused = 0; refused < 10; ++refused) {
    ResetRunState();
    ClearFailureReason();
    g_allocationsBeforeFailure = refused;
    EXPECT_EQ(InitRun(GetModuleHandleA(NULL)), InitOutOfMemory) << refused;
    g_allocationsBeforeFailure = -1;
    EXPECT_NE(std::string(FailureReason()).find(std::string("\"") + names[refused] + "\""), std::string::npos)
        << refused << ": " << FailureReason();
    // A run that stopped at its first buffer never started OLE; the others did.
    EXPECT_EQ(g_run.oleInitialized, refused > 0) << refused;
    EndRun();
    EXPECT_FALSE(g_run.oleInitialized);
    for (char* buffer : {g_run.sourcePath, g_run.packagePath, g_run.destination, g_run.logPath})
      EXPECT_EQ(buffer, nullptr) << refused;
  }
  // With every buffer there, the run proceeds.
  ResetRunState();
  EXPECT_EQ(InitRun(GetModuleHandleA(NULL)), InitProceed);
  EXPECT_TRUE(g_run.oleInitialized);
  EndRun();
  g_run = saved;
}
