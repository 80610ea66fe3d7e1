// The quiet mode (/Q): the whole installation without a window and without asking anyone.
#pragma once

// Runs the checks, the installation and the end-of-run rules that the wizard's pages would drive.
// The package is loaded and the run's hidden window exists. Leaves the outcome in the run result
// code and the restart-needed flag.
void RunQuietInstall();

// The message box of a quiet run: takes the default button without showing anything, and logs
// the question with its answer (or the message). Run control puts it in place as soon as the
// options are read.
int QuietMessageBox(void* owner, const char* text, const char* caption, unsigned type);

// The install directory of a run without the directory page: the /I folder (its macros
// expanded), else the package's default; logged.
void ChooseUnattendedInstallDirectory();
// What the end page decides when it is not shown: the final result code (22 when a file could
// not be replaced), the restart from (6, 9), and its programs (documents are not opened).
void ApplyEndPageRules();
