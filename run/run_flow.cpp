#include "run/run_flow.h"

#include <windows.h>

#include "common/display_scale.h"
#include "common/failure_reason.h"
#include "common/seams.h"
#include "common/text.h"
#include "engine/destination.h"
#include "engine/engine_state.h"
#include "engine/restart_schedule.h"
#include "engine/run_actions.h"
#include "package/store.h"
#include "package/text_slots.h"
#include "package/texts.h"
#include "resources/resource_ids.h"
#include "run/command_line.h"
#include "run/exit_codes.h"
#include "run/os_facts.h"
#include "run/passive_mode.h"
#include "run/quiet_mode.h"
#include "run/startup.h"
#include "run/temporary_copy.h"
#include "shell/programs.h"
#include "state/run_log.h"
#include "state/run_state.h"
#include "state/wizard_hooks.h"
#include "state/wizard_state.h"
#include "wizard/background_window.h"
#include "wizard/page_manager.h"
#include "wizard/restart_dialog.h"


bool HasActionsAfterRestart() {
  FileEntry* entry = g_language.firstFileEntry;
  for (uint32_t i = 0; entry && i < g_language.fileCount; ++i, entry = NextFileEntry(entry)) {
    uint32_t kind = entry->flags & FileFlags::ActionKindMask;
    if (kind == ActionNone) continue;
    if (kind == AfterInstall || kind == EndPageShown) {
      if (entry->flags & FileFlags::DeferAfterRestart) return true;
      continue;
    }
    return true;  // the later kinds always come after the restart
  }
  return false;
}

void ProgramPathRoot(char* root, unsigned capacity, const char* path) {
  if (path[0] == '\\' && path[1] == '\\')
    CopyText(root, capacity, path);
  else if (path[0] && path[1] == ':')
    CopyTextPart(root, capacity, path, 3);
  else
    CopyText(root, capacity, path);
}

static void LogOptions(const char* commandLine) {
  LogLineWithText("Command line: %s", commandLine);
  FormatArg switches[9] = {NumberArg(g_run.continuationLanguage), NumberArg(g_run.tempCopyMode),
                           NumberArg(g_run.registerUnchanged),    NumberArg(g_run.noRelaunch),
                           NumberArg(g_run.launchSwitch),         NumberArg(g_run.ignoreDataErrors),
                           NumberArg(g_run.quietMode),            NumberArg(g_run.passiveMode),
                           NumberArg(g_run.deploymentCodes)};
  LogLine("Options: B=%d DEL=%d F=%d H=%d launch=%d R=%d Q=%d P=%d E=%d", switches, 9);
  char program[PathCapacity];
  DWORD length = GetModuleFileNameA(NULL, program, sizeof program);
  if (length > 0 && length < sizeof program) LogLineWithText("Program: %s", program);
  LogLineWithText("Source: %s", g_run.sourcePath);
  LogOsFacts();
  if (g_run.quietInstallDir[0]) LogLineWithText("Install folder (/I): %s", g_run.quietInstallDir);
}

// The temporary copy deletes itself at the next start of Windows.
static void ScheduleOwnDeletion() {
  GetModuleFileNameA(NULL, g_run.destination, DestinationCapacity);
  ScheduleReplaceAtRestart(g_run.destination, nullptr);
}

// Only the actions that were held back for the restart; no window.
static void RunContinuation() {
  SelectLanguage(g_run.continuationLanguage - 1);
  RunActions(AfterInstall, EveryEntry, 0);
  RunActions(EndPageShown, EveryEntry, 0);
  RunActions(WizardClosed, EveryEntry, 0);
  if (g_run.launchSwitch) RunActions(OnRequest, ProgramsOnly, 0);
}

// From a removable disk or CD-ROM the run moves to a copy in the temporary folder, so that the
// user can change disks. True when the copy took over. A quiet or passive run never hands over:
// no disk can be changed in it, and its caller waits for this process's exit code.
static bool HandedOverFromRemovableMedia(int showCommand) {
  if (g_run.tempCopyMode || g_run.noRelaunch || NobodyAnswers()) return false;
  char path[DestinationCapacity];
  GetModuleFileNameA(NULL, path, sizeof path);
  ProgramPathRoot(g_run.destination, DestinationCapacity, path);
  UINT type = GetDriveTypeA(g_run.destination);
  if (type != DRIVE_REMOVABLE && type != DRIVE_CDROM) return false;
  return StartFromTemporaryCopy(showCommand, false);
}

// Without themed controls only the window frames keep visual styles.
static void ChooseControlStyle() {
  typedef void(WINAPI * SetThemeAppPropertiesFunction)(DWORD);
  if (!(g_package.layout->frameFlags & FrameFlags::ThemedControls) && g_run.setThemeAppProperties)
    ((SetThemeAppPropertiesFunction)g_run.setThemeAppProperties)(1 /* STAP_ALLOW_NONCLIENT */);
}

static void InstallScreenSaver() {
  if (g_package.previewMode || g_engine.runResultCode != RunSucceeded || !g_run.screenSaverEntry) return;
  ResolveDestination(g_run.screenSaverEntry);
  char program[PathCapacity];
  SystemProgramPath(program, "rundll32.exe", InSystemFolder);
  if (!program[0]) return;
  char command[PathCapacity + DestinationCapacity + 64];
  FormatArg args[2] = {TextArg(program), TextArg(g_run.destination)};
  FormatText(command, sizeof command, "%s desk.cpl,InstallScreenSaver %s", args, 2);
  WinExec(command, SW_SHOWNORMAL);  // not awaited; a failure goes unnoticed
}

static void DestroyBackgroundWindow() {
  if (!g_wizard.backgroundWindow) return;
  DestroyWindow((HWND)g_wizard.backgroundWindow);
  // Destroying the window posts the quit message; everything queued before it is handled.
  if (g_engine.restartNeeded != RestartAccepted) DispatchUntilQuit();
  g_wizard.backgroundWindow = nullptr;
  g_wizard.wizardFrame = nullptr;
}

// Nobody is there to answer the restart dialog in the quiet and the passive mode.
bool MayAskForRestart() { return !NobodyAnswers(); }

// The restart dialog over the wizard frame, when the package has its question. Only "Restart"
// outside the preview mode makes the run restart Windows.
static void AskForRestart() {
  if (!GetText(Text::RestartQuestion)[0]) return;
  long answer = g_seams.modalDialog(TemplateRestartDialog, g_wizard.wizardFrame, (void*)RestartDialogProc);
  if (answer == RestartButtonRestart && !g_package.previewMode) g_engine.restartNeeded = RestartAccepted;
}

void EndNormalRun(int showCommand) {
  bool quiet = NobodyAnswers();
  // The screen saver's installation opens a window: not in the quiet mode.
  if (!quiet) InstallScreenSaver();
  if (g_wizard.backgroundWindow) ShowWindow((HWND)g_wizard.backgroundWindow, SW_HIDE);
  if (g_engine.restartNeeded != NoRestart && g_engine.runResultCode == RunSucceeded) {
    if (!g_package.previewMode && !g_wizard.userCancelled && HasActionsAfterRestart())
      StartFromTemporaryCopy(showCommand, true);
    if (MayAskForRestart()) AskForRestart();
  }
  DestroyBackgroundWindow();
  // Nobody closed a wizard or asked for anything in the quiet mode.
  if (!quiet && !g_package.previewMode && g_engine.restartNeeded == NoRestart && !g_wizard.userCancelled &&
      g_engine.runResultCode == RunSucceeded) {
    RunActions(WizardClosed, EveryEntry, 1);
    if (g_run.launchSwitch) RunActions(OnRequest, ProgramsOnly, 1);
  }
}

// Steps of a normal run up to the end of the wizard (or of the quiet installation); gives the
// pending exit code.
static int RunNormal(int showCommand) {
  if (!RegisterBackgroundClass()) {
    SetFailureReasonWithNumber("the window class TovikClass cannot be registered (error %u)", GetLastError());
    return ExitPackageFailure;
  }
  if (HandedOverFromRemovableMedia(showCommand)) return 0;
  if (!LoadPackage()) return ExitPackageFailure;
  if (g_run.quietMode) {
    if (!CreateHiddenBackgroundWindow()) return ExitPackageFailure;
    RunQuietInstall();
  } else if (g_run.passiveMode) {
    ChooseControlStyle();
    // A passive install must not cover the desktop.
    g_package.layout->flags &= ~(LayoutFlags::FullScreen | LayoutFlags::FramedFullScreen);
    if (!CreateBackgroundWindow()) return ExitPackageFailure;
    RunPassiveInstall();
  } else {
    ChooseControlStyle();
    if (!CreateBackgroundWindow()) return ExitPackageFailure;
    RunWizard();
  }
  EndNormalRun(showCommand);
  return 0;
}

// Another run of this program file was brought to the front. /E and /L still count, so that a
// deployment tool learns why nothing was installed; the buffers are this function's own, since
// InitRun kept none.
static int AnswerWhileOtherRunActive(const char* commandLine) {
  char source[PathCapacity], installDir[PathCapacity], log[PathCapacity];
  source[0] = installDir[0] = log[0] = '\0';
  g_run.sourcePath = source;
  g_run.quietInstallDir = installDir;
  g_run.logPath = log;
  ParseCommandLine(commandLine);
  g_run.sourcePath = g_run.quietInstallDir = g_run.logPath = nullptr;
  int exitCode = g_run.deploymentCodes ? DeploymentCode::OtherRunActive : 0;
  if (log[0] && OpenRunLog(log)) {
    LogLine("Another run of this program file is active: it was brought to the front");
    LogLineWithNumber("Exit code: %d", exitCode);
    CloseRunLog();
  }
  return exitCode;
}

// Only the restart dialog accepts a restart: never where nobody may be asked, never in the
// preview mode. A refused restart (no shutdown right) leaves the exit code as it is.
void RestartIfAccepted() {
  if (g_engine.restartNeeded != RestartAccepted || !MayAskForRestart()) return;
  if (!g_seams.restartWindows(g_run.isNt))
    LogLineWithNumber("Windows could not be restarted (error %d)", (int32_t)GetLastError());
}

static int FinalExitCode(int pending) {
  RunOutcome outcome = {pending, g_engine.runResultCode, g_engine.restartNeeded, g_wizard.userCancelled};
  if (pending != 0) LogLineWithText("Failure: %s", FailureReason()[0] ? FailureReason() : "(no reason recorded)");
  LogLineWithNumber("Run result code: %d", g_engine.runResultCode);
  int exitCode = g_run.deploymentCodes ? DeploymentExitCodeOf(outcome) : ExitCodeOf(outcome);
  LogLineWithNumber("Exit code: %d", exitCode);
  return exitCode;
}

int RunSetup(void* instance, const char* commandLine, int showCommand) {
  InitResult init = InitRun(instance);
  if (init == InitOtherRunActive) return AnswerWhileOtherRunActive(commandLine);
  int pending = 0;
  if (init == InitOutOfMemory) {
    pending = ExitPackageFailure;
  } else {
    g_run.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    g_run.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    g_run.dpi = ReadDisplayDpi();
    ParseCommandLine(commandLine);
    if (g_run.logPath[0]) OpenRunLog(g_run.logPath);
    LogOptions(commandLine ? commandLine : "");
    if (g_run.passiveMode) g_run.personMessageBox = g_seams.messageBox;
    if (NobodyAnswers()) g_seams.messageBox = QuietMessageBox;  // nobody may be asked
    SetWizardHooks();
    if (g_run.tempCopyMode) ScheduleOwnDeletion();

    if (g_run.continuationLanguage != 0) {
      if (LoadPackage())
        RunContinuation();
      else
        pending = ExitPackageFailure;
    } else {
      pending = RunNormal(showCommand);
    }
  }

  if (g_package.loaded) FreePackage();
  EndRun();
  RestartIfAccepted();

  int exitCode = FinalExitCode(pending);
  CloseRunLog();
  return exitCode;
}
