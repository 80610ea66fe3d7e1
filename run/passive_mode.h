// The passive mode (/P): the installation shown on the progress page alone, with no question
// for anyone except the Cancel button's.
#pragma once

// The package is loaded and the background window with the wizard frame exists. Leaves the
// outcome in the run result code and the restart-needed flag, as the quiet mode does.
void RunPassiveInstall();
