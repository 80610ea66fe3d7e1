// The temporary copy of the program that takes a run over from removable media, or continues it
// after a restart.
#pragma once

// continuation false: copies the program to the temporary folder and starts the copy, which
// takes over this run. continuation true: registers the copy to run once at the next logon with
// the continuation option. True when that was done (a hand-over: this run must end).
bool StartFromTemporaryCopy(int showCommand, bool continuation);
