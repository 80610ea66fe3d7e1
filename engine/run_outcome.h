// How a run ends, as the end page decides it: the same rules whether the page is shown or the run
// is quiet.
#pragma once

// Settles the run result code and the restart-needed flag: a run that left a file it could
// neither replace nor schedule fails with RunAccessDenied; the package's end-page restart text
// asks for a restart, which a failed run never gets. True when the run succeeded (the end page's
// own actions may then run); a failed run counts as cancelled for what follows the wizard, which
// the caller records.
bool SettleRunOutcome();
