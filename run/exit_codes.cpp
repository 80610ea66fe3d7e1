#include "run/exit_codes.h"

// The restart-needed value once the user accepted the restart.
static const int RestartAccepted = 16;
// Run result codes that mean the user stopped the run: cancelled, or declined the folder.
static const int RunCancelled = 15;
static const int RunFolderDeclined = -1;

int ExitCodeOf(const RunOutcome& outcome) {
  int code = outcome.pending == 0 ? outcome.runResultCode : outcome.pending;
  return outcome.restartNeeded != 0 ? ExitRestartNeeded : code;
}

int DeploymentExitCodeOf(const RunOutcome& outcome) {
  if (outcome.pending != 0) return DeploymentCode::Failed;
  int result = outcome.runResultCode;
  if (result == RunCancelled || result == RunFolderDeclined) return DeploymentCode::Cancelled;
  if (result != 0) return DeploymentCode::Failed;
  if (outcome.restartNeeded == RestartAccepted) return DeploymentCode::RestartAccepted;
  if (outcome.restartNeeded != 0) return DeploymentCode::RestartNeeded;
  // A successful installation leaves the flag clear, so here the wizard was left before it.
  if (outcome.userCancelled) return DeploymentCode::Cancelled;
  return DeploymentCode::Installed;
}
